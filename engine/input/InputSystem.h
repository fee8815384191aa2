#pragma once
#include <array>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/RuntimeSystem.h"
#include "engine/input/IInputSink.h"
#include "engine/input/InputBindings.h"
#include "engine/math/Vector2.h"

namespace Engine {

class Runtime;

// Keyboard, mouse and gamepad state, and the game's named actions.
//
// The window feeds it device events (IInputSink) during the input pass; tests call HandleEvent
// themselves. State changes at once; "this frame" flags (pressed, released, wheel, typed text)
// hold from the event until the end of the frame. The mouse is also the UI's pointer 0: presses,
// moves, releases and the wheel go to the user interface (the runtime's IUiInputTarget), and
// typed text and editing keys go to the input field being edited.
//
// Actions: the game reads "Move", "Aim", "Fire", "Menu" ... by name (bindings from
// data/ProjectSettings/Input.json, never key codes). A mouse press that landed on a widget does
// not count for actions (clicking a button does not fire), and keys do not count while a text
// field is being edited or while the key that the field consumed is still held.
//
// Menus: the arrow keys, Tab (Shift+Tab), Enter and Escape, and the gamepad's d-pad, A and B
// also go to the UI's focus (IUiInputTarget::Navigate). An Enter or A that pressed a button, and
// an Escape or B that went back, count for no action during their hold.
class InputSystem : public RuntimeSystem, public IInputSink {
public:
    // Loads <data>/ProjectSettings/Input.json when present (a missing file leaves no actions;
    // a bad one is logged and leaves no actions).
    explicit InputSystem(Runtime& runtime);
    InputSystem(Runtime& runtime, InputBindings bindings);

    void HandleEvent(const InputEvent& event) override;
    void EndFrame() override;

    // ---- Bindings ----
    void SetBindings(InputBindings bindings);
    // Throws DataError for a bad file and keeps the bindings it had.
    void LoadBindings(const std::filesystem::path& file);
    const InputBindings& Bindings() const { return bindings; }

    // ---- Actions ----
    bool GetButton(std::string_view action) const;
    bool GetButtonDown(std::string_view action) const;
    bool GetButtonUp(std::string_view action) const;
    // x right, y up, length at most 1.
    Vector2 GetAxis2D(std::string_view action) const;
    bool HasAction(std::string_view action) const;

    // ---- Keyboard (key names as SDL names them, case ignored) ----
    bool GetKey(std::string_view key) const;
    bool GetKeyDown(std::string_view key) const;
    bool GetKeyUp(std::string_view key) const;
    // Text typed this frame (UTF-8).
    const std::string& TypedText() const { return typed; }

    // ---- Mouse ----
    Vector2 MousePosition() const { return mousePosition; }
    bool GetMouseButton(MouseButton button) const { return mouse[Index(button)].held; }
    bool GetMouseButtonDown(MouseButton button) const { return mouse[Index(button)].pressed; }
    bool GetMouseButtonUp(MouseButton button) const { return mouse[Index(button)].released; }
    // The press of this button started on a widget.
    bool MouseButtonOverUi(MouseButton button) const { return mouseOnUi[Index(button)]; }
    // Wheel steps this frame.
    float MouseWheel() const { return wheel; }

    // ---- Gamepad ----
    bool GamepadConnected() const { return gamepadConnected; }
    // With the dead zone applied (radially for the sticks); triggers 0..1.
    float GetGamepadAxis(GamepadAxis axis) const;
    float GetGamepadAxisRaw(GamepadAxis axis) const { return axes[static_cast<size_t>(axis)]; }
    bool GetGamepadButton(std::string_view button) const;
    bool GetGamepadButtonDown(std::string_view button) const;

    // ---- Window ----
    int ScreenWidth() const { return screenWidth; }
    int ScreenHeight() const { return screenHeight; }

private:
    struct State {
        bool held = false, pressed = false, released = false;
        void Set(bool down) {
            if (down && !held) pressed = true;
            if (!down && held) released = true;
            held = down;
        }
    };
    struct Key {
        std::string name;
        State state;
        bool consumed = false;  // went to a text field; ignored by actions until released
    };
    struct ResolvedButton {
        std::vector<int> keys;      // indices into `keys`
        std::vector<int> mouse;     // MouseButton values
        std::vector<int> buttons;   // indices into `gamepadButtons`
        std::vector<int> axes;      // GamepadAxis values
    };
    struct ButtonAction {
        std::string name;
        ResolvedButton sources;
        State state;
    };
    struct AxisAction {
        std::string name;
        ResolvedButton up, down, left, right;
        int gamepadX = -1, gamepadY = -1;
        bool invertY = true;
    };

    static size_t Index(MouseButton b) { return static_cast<size_t>(b) < 3 ? static_cast<size_t>(b) : 0; }
    int KeyIndex(std::string_view name) const;
    int AddKey(std::string_view name);
    int GamepadButtonIndex(std::string_view name) const;
    int AddGamepadButton(std::string_view name);
    ResolvedButton Resolve(const ButtonBinding& binding);
    bool Held(const ResolvedButton& sources) const;
    void RefreshActions();
    const ButtonAction* FindButton(std::string_view action) const;
    void ReportUnknown(std::string_view action) const;
    void ReleaseEverything();

    Runtime& runtime;
    InputBindings bindings;
    std::vector<Key> keys;
    std::vector<std::pair<std::string, State>> gamepadButtons;
    std::vector<bool> padConsumed;  // by index of gamepadButtons: went to the UI's focus
    std::array<State, 3> mouse{};
    std::array<bool, 3> mouseOnUi{};
    std::array<float, 6> axes{};
    Vector2 mousePosition;
    float wheel = 0.0f;
    std::string typed;
    bool gamepadConnected = false;
    int screenWidth = 1280, screenHeight = 720;
    std::vector<ButtonAction> buttonActions;
    std::vector<AxisAction> axisActions;
    mutable std::set<std::string, std::less<>> reportedUnknown;
};

}  // namespace Engine
