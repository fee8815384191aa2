#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "engine/input/AxisBinding.h"
#include "engine/input/ButtonBinding.h"

namespace Engine {

// The named actions of the game and the controls that drive them, from
// data/ProjectSettings/Input.json:
//   { "GamepadDeadZone": 0.2, "TriggerThreshold": 0.5,
//     "Axes":    { "Move": { "Up": {"Keys": ["W", "Up"]}, "Down": {...}, "Left": {...}, "Right": {...},
//                            "GamepadX": "LeftX", "GamepadY": "LeftY", "InvertGamepadY": true } },
//     "Buttons": { "Fire": { "Keys": [], "Mouse": ["Left"], "GamepadButtons": [], "GamepadAxes": ["TriggerRight"] } } }
// Mouse buttons: Left, Right, Middle. Gamepad axes: LeftX, LeftY, RightX, RightY, TriggerLeft,
// TriggerRight. A bad file throws DataError naming the file and the entry; unknown keys are errors.
struct InputBindings {
    // Sticks inside this radius read zero; beyond it the reading is rescaled to start at zero.
    float GamepadDeadZone = 0.2f;
    // A trigger bound as a button holds it beyond this value (0..1).
    float TriggerThreshold = 0.5f;
    std::map<std::string, AxisBinding, std::less<>> Axes;
    std::map<std::string, ButtonBinding, std::less<>> Buttons;

    static InputBindings Parse(std::string_view json, const std::string& source);
    static InputBindings Load(const std::filesystem::path& file);
};

}  // namespace Engine
