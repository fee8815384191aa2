#pragma once
#include "engine/ui/UiBehaviour.h"

namespace Engine {

// Clips everything below this object to its rectangle, for drawing and for pointer hits
// (the viewport of a scroll view).
class RectMask : public UiBehaviour {
public:
    RectMask() : UiBehaviour(UiKind::RectMask) {}
};

}  // namespace Engine
