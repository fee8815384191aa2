#pragma once
#include "engine/input/InputEvent.h"
#include "engine/math/Vector2.h"

namespace Engine {

class SceneObject;

// What a pointer handler learns about the pointer. Positions are window pixels with the origin at
// the top left and y pointing down (the mouse's own coordinates).
struct PointerEventData {
    // The mouse is pointer 0; touches and simulated presses use their own ids.
    int PointerId = 0;
    MouseButton Button = MouseButton::Left;
    Vector2 Position;
    // Where the pointer went down.
    Vector2 PressPosition;
    // Movement since the previous event of this pointer.
    Vector2 Delta;
    // Wheel steps (y: away from the user is positive; x: to the right).
    Vector2 ScrollDelta;
    bool Dragging = false;
    // The topmost widget under the pointer when it went down (raycast hit), or null.
    SceneObject* PressedWidget = nullptr;
};

}  // namespace Engine
