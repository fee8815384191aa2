#pragma once
#include "engine/ui/PointerEventData.h"

namespace Engine {

// Implemented by a component on a widget object: called for every move of a pointer that is
// dragging this widget. Only active and enabled components receive it. The nearest object
// (from the widget under the pointer upward) with a drag handler becomes the drag target.
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(const PointerEventData& eventData) = 0;
    // False: the drag starts with the first movement instead of after the drag threshold
    // (sticks and sliders follow the finger at once).
    virtual bool UseDragThreshold() const { return true; }
};

}  // namespace Engine
