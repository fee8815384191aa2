#pragma once
#include "engine/ui/PointerEventData.h"

namespace Engine {

// Implemented by a component on a widget object: called when a pointer pressed on this widget starts to move (past the drag threshold).
// Only active and enabled components receive it. An event that no component of the hit object
// handles goes to the nearest parent that does.
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(const PointerEventData& eventData) = 0;
};

}  // namespace Engine
