#pragma once
#include <string>
#include <vector>

#include "engine/input/InputEvent.h"

namespace Engine {

// The device controls that hold a named button: any one of them held holds it.
struct ButtonBinding {
    // Key names as SDL names them ("W", "Left", "Escape", "F11"); compared ignoring case.
    std::vector<std::string> Keys;
    std::vector<MouseButton> MouseButtons;
    // Gamepad button names as SDL names them ("a", "start", "dpup").
    std::vector<std::string> GamepadButtons;
    // Gamepad axes that hold the button while pushed past the trigger threshold (triggers).
    std::vector<GamepadAxis> GamepadAxes;

    bool Empty() const { return Keys.empty() && MouseButtons.empty() && GamepadButtons.empty() && GamepadAxes.empty(); }
};

}  // namespace Engine
