#pragma once
#include "engine/ui/PointerEventData.h"

namespace Engine {

// Implemented by a component on a widget object: called when the dragging pointer comes up.
// Only active and enabled components receive it. An event that no component of the hit object
// handles goes to the nearest parent that does.
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(const PointerEventData& eventData) = 0;
};

}  // namespace Engine
