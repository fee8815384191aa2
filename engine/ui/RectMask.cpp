#include "engine/ui/RectMask.h"

namespace Engine {
THICKET_COMPONENT(RectMask)
}  // namespace Engine
