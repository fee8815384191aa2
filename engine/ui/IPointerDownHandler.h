#pragma once
#include "engine/ui/PointerEventData.h"

namespace Engine {

// Implemented by a component on a widget object: called when the pointer goes down over the widget (or a child that passes the event up).
// Only active and enabled components receive it. An event that no component of the hit object
// handles goes to the nearest parent that does.
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& eventData) = 0;
};

}  // namespace Engine
