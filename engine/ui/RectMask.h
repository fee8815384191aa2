#pragma once
#include "engine/core/Component.h"

namespace Engine {

// Clips everything below this object to its rectangle, for drawing and for pointer hits
// (the viewport of a scroll view).
class RectMask : public Component {};

}  // namespace Engine
