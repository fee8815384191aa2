#pragma once
#include <cstdint>

namespace Engine {

// What a key or a gamepad button asks of the user interface's focus (IUiInputTarget::Navigate).
enum class UiNavigation : uint8_t {
    Up,
    Down,
    Left,
    Right,
    // Tab and Shift+Tab: the next and previous widget in the panel's order, round.
    Next,
    Previous,
    // Enter, the gamepad's A: presses the focused button.
    Submit,
    // Escape, the gamepad's B: the back action of the panel in front.
    Cancel,
};

}  // namespace Engine
