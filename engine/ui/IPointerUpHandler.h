#pragma once
#include "engine/ui/PointerEventData.h"

namespace Engine {

// Implemented by a component on a widget object: called when the pointer that went down on this widget comes up, wherever it is.
// Only active and enabled components receive it. An event that no component of the hit object
// handles goes to the nearest parent that does.
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& eventData) = 0;
};

}  // namespace Engine
