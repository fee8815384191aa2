#pragma once
#include <cstdint>

namespace Engine {

// One event from the window's devices, independent of SDL. The window back-end turns SDL
// events into these and hands them to the input system; tests make them by hand.
enum class InputEventType : uint8_t {
    KeyDown,
    KeyUp,
    TextInput,
    MouseMove,
    MouseButtonDown,
    MouseButtonUp,
    MouseWheel,
    GamepadAxis,
    GamepadButtonDown,
    GamepadButtonUp,
    GamepadConnected,
    GamepadDisconnected,
    WindowResized,
    FocusLost,
};

enum class MouseButton : uint8_t { Left = 0, Right = 1, Middle = 2 };

enum class GamepadAxis : uint8_t { LeftX, LeftY, RightX, RightY, TriggerLeft, TriggerRight };

struct InputEvent {
    InputEventType type = InputEventType::KeyDown;
    // KeyDown/KeyUp: the key's name as SDL names it ("W", "Left", "Escape", "F11", "Space").
    // GamepadButton*: the button's name as SDL names it ("a", "b", "start", "rightshoulder").
    // TextInput: UTF-8 text.
    char name[32] = {};
    bool repeat = false;  // KeyDown from key repeat
    // MouseMove / MouseButton*: position in window pixels, origin at the top left.
    float x = 0, y = 0;
    MouseButton button = MouseButton::Left;
    // MouseWheel: steps; GamepadAxis: the axis and its value in -1..1 (triggers 0..1).
    float wheel = 0;
    GamepadAxis axis = GamepadAxis::LeftX;
    float value = 0;
    // WindowResized: the drawable size in pixels.
    int width = 0, height = 0;
};

}  // namespace Engine
