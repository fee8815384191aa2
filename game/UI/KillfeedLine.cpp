/*
 * Holds just the component macro for the line Killfeed::AddFrag fills.
 */
#include "UI/KillfeedLine.h"

#include "engine/ui/Text.h"

namespace Development::UI {

THICKET_COMPONENT(KillfeedLine)

}  // namespace Development::UI
