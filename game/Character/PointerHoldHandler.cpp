/*
 * Passes the class of the press-and-hold flag through the engine's component macro.
 */
#include "Character/PointerHoldHandler.h"

namespace Development::Character {

THICKET_COMPONENT(PointerHoldHandler)

}  // namespace Development::Character
