#pragma once
#include "engine/ui/PointerEventData.h"

namespace Engine {

// Implemented by a component on a widget object: called when the mouse wheel turns over the widget.
// Only active and enabled components receive it. An event that no component of the hit object
// handles goes to the nearest parent that does.
class IScrollHandler {
public:
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(const PointerEventData& eventData) = 0;
};

}  // namespace Engine
