#pragma once
#include "engine/ui/PointerEventData.h"

namespace Engine {

// Implemented by a component on a widget object: called when the pointer comes up over the same widget it went down on, without a drag having taken the press.
// Only active and enabled components receive it. An event that no component of the hit object
// handles goes to the nearest parent that does.
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& eventData) = 0;
};

}  // namespace Engine
