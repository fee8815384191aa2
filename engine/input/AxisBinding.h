#pragma once
#include <optional>

#include "engine/input/ButtonBinding.h"
#include "engine/input/InputEvent.h"

namespace Engine {

// A named two-dimensional input (x right, y up, length at most 1): four direction buttons
// (keys, d-pad) and a gamepad stick, added together.
struct AxisBinding {
    ButtonBinding Up, Down, Left, Right;
    std::optional<GamepadAxis> GamepadX;
    std::optional<GamepadAxis> GamepadY;
    // Gamepads report a stick pushed away from the player as negative y; flipped by default so
    // that up is +1 as on the screen.
    bool InvertGamepadY = true;
};

}  // namespace Engine
