/*
 * Keeps the state of keyboard, mouse and gamepad and derives the game's named actions from it.
 * HandleEvent updates the device state, lets the UI claim certain presses, and then recomputes the
 * button actions. Presses and releases last until EndFrame clears them, so it has to run after the
 * game has read its input and before the next frame's events. Actions hold indexes into the key
 * and gamepad button tables, which therefore only grow. Presses claimed by the UI are hidden from
 * actions, while the raw device getters still report them.
 */
#include "engine/input/InputSystem.h"

#include <cmath>
#include <cstring>
#include <strings.h>

#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/IUiInputTarget.h"
#include "engine/math/Mathf.h"

namespace Engine {

namespace {

// The sizes are compared first because a view need not end in a zero. "left" equals "Left", but
// "Left" does not equal "Left Shift".
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// strnlen stops at the end of the array, so a name filling all 32 bytes needs no closing zero. The
// view points into the event and must not be kept beyond it.
std::string_view NameOf(const InputEvent& e) { return {e.name, strnlen(e.name, sizeof e.name)}; }

// The buttons SDL's game controller interface names; known from the start so that a pad's first
// presses do not allocate.
constexpr const char* PadButtons[] = {"a",          "b",           "x",           "y",         "back",
                                      "guide",      "start",       "leftstick",   "rightstick", "leftshoulder",
                                      "rightshoulder", "dpup",     "dpdown",      "dpleft",    "dpright",
                                      "misc1",      "paddle1",     "paddle2",     "paddle3",   "paddle4",
                                      "touchpad"};

// The desktop's conventions for moving through menus. Space is not among them: it fires.
bool NavigationForKey(std::string_view key, bool shift, UiNavigation& out) {
    if (SameName(key, "Up")) out = UiNavigation::Up;
    else if (SameName(key, "Down")) out = UiNavigation::Down;
    else if (SameName(key, "Left")) out = UiNavigation::Left;
    else if (SameName(key, "Right")) out = UiNavigation::Right;
    else if (SameName(key, "Tab")) out = shift ? UiNavigation::Previous : UiNavigation::Next;
    else if (SameName(key, "Return") || SameName(key, "Keypad Enter")) out = UiNavigation::Submit;
    else if (SameName(key, "Escape")) out = UiNavigation::Cancel;
    else return false;
    return true;
}

bool NavigationForPadButton(std::string_view button, UiNavigation& out) {
    if (SameName(button, "dpup")) out = UiNavigation::Up;
    else if (SameName(button, "dpdown")) out = UiNavigation::Down;
    else if (SameName(button, "dpleft")) out = UiNavigation::Left;
    else if (SameName(button, "dpright")) out = UiNavigation::Right;
    else if (SameName(button, "a")) out = UiNavigation::Submit;
    else if (SameName(button, "b")) out = UiNavigation::Cancel;
    else return false;
    return true;
}

// Pressing and going back belong to the menu alone (Enter does not also fire, Escape does not
// also leave the match); moving the focus does not take the arrows from the game.
bool Takes(UiNavigation command) { return command == UiNavigation::Submit || command == UiNavigation::Cancel; }

}  // namespace

InputSystem::InputSystem(Runtime& runtime_) : runtime(runtime_) {
    keys.reserve(64);
    for (const char* b : PadButtons) AddGamepadButton(b);
    typed.reserve(64);
    const auto file = runtime.DataDir() / "ProjectSettings" / "Input.json";
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        Debug::LogWarning(file.string() + " is missing: the game has no input actions");
        return;
    }
    try {
        // Load runs before SetBindings, so a bad file is logged and the system starts without
        // actions; keys, mouse and gamepad can still be read directly.
        SetBindings(InputBindings::Load(file));
    } catch (const DataError& e) {
        Debug::LogError(e.what());
    }
}

InputSystem::InputSystem(Runtime& runtime_, InputBindings b) : runtime(runtime_) {
    keys.reserve(64);
    for (const char* name : PadButtons) AddGamepadButton(name);
    typed.reserve(64);
    SetBindings(std::move(b));
}

// ---- Bindings ----

void InputSystem::LoadBindings(const std::filesystem::path& file) { SetBindings(InputBindings::Load(file)); }

// Rebuilds the actions from scratch but leaves the state of the devices alone. LoadBindings parses
// before it calls this, so when a file is bad the old bindings remain in force.
void InputSystem::SetBindings(InputBindings b) {
    bindings = std::move(b);
    buttonActions.clear();
    axisActions.clear();
    for (const auto& [name, binding] : bindings.Buttons) buttonActions.push_back({name, Resolve(binding), {}});
    for (const auto& [name, binding] : bindings.Axes) {
        AxisAction a;
        a.name = name;
        a.up = Resolve(binding.Up);
        a.down = Resolve(binding.Down);
        a.left = Resolve(binding.Left);
        a.right = Resolve(binding.Right);
        // -1 marks an axis that is not bound; GamepadAxis starts at 0, so no real axis collides
        // with it.
        a.gamepadX = binding.GamepadX ? static_cast<int>(*binding.GamepadX) : -1;
        a.gamepadY = binding.GamepadY ? static_cast<int>(*binding.GamepadY) : -1;
        a.invertY = binding.InvertGamepadY;
        axisActions.push_back(std::move(a));
    }
    RefreshActions();
    // Nothing was pressed "this frame" by re-binding.
    for (ButtonAction& a : buttonActions) a.state.pressed = a.state.released = false;
}

// Names become table indexes here, so Held needs no string comparison. A control not seen yet gets
// its entry now, and a later event finds the same entry by name.
InputSystem::ResolvedButton InputSystem::Resolve(const ButtonBinding& binding) {
    ResolvedButton r;
    for (const std::string& k : binding.Keys) r.keys.push_back(AddKey(k));
    for (MouseButton m : binding.MouseButtons) r.mouse.push_back(static_cast<int>(Index(m)));
    for (const std::string& b : binding.GamepadButtons) r.buttons.push_back(AddGamepadButton(b));
    for (GamepadAxis a : binding.GamepadAxes) r.axes.push_back(static_cast<int>(a));
    return r;
}

int InputSystem::KeyIndex(std::string_view name) const {
    for (size_t i = 0; i < keys.size(); ++i)
        if (SameName(keys[i].name, name)) return static_cast<int>(i);
    return -1;
}

// An entry must keep its place for good, since resolved actions refer to it by index: add at the
// end, never remove or sort.
int InputSystem::AddKey(std::string_view name) {
    if (const int i = KeyIndex(name); i >= 0) return i;
    keys.push_back({std::string(name), {}, false});
    return static_cast<int>(keys.size() - 1);
}

int InputSystem::GamepadButtonIndex(std::string_view name) const {
    for (size_t i = 0; i < gamepadButtons.size(); ++i)
        if (SameName(gamepadButtons[i].first, name)) return static_cast<int>(i);
    return -1;
}

// padConsumed runs parallel to gamepadButtons and has to grow with it, as both are read with the
// same index.
int InputSystem::AddGamepadButton(std::string_view name) {
    if (const int i = GamepadButtonIndex(name); i >= 0) return i;
    gamepadButtons.emplace_back(std::string(name), State{});
    padConsumed.push_back(false);
    return static_cast<int>(gamepadButtons.size() - 1);
}

// ---- Events ----

void InputSystem::HandleEvent(const InputEvent& e) {
    IUiInputTarget* ui = runtime.GetSystemInterface<IUiInputTarget>();
    switch (e.type) {
        case InputEventType::KeyDown: {
            const std::string_view name = NameOf(e);
            if (name.empty()) break;
            // A key typed into a text field is the field's, also for the rest of its hold.
            bool taken = ui && ui->KeyDown(name);
            UiNavigation command{};
            const bool shift = GetKey("Left Shift") || GetKey("Right Shift");
            // A held arrow keeps moving the focus, but repeats of Enter or Escape do not submit or
            // cancel again. Only an accepted Submit or Cancel counts as taken: Down moves the
            // focus and still reaches the game, while an Enter the focus took does not.
            if (!taken && ui && NavigationForKey(name, shift, command) && (!e.repeat || !Takes(command)))
                taken = ui->Navigate(command) && Takes(command);
            // Repeats have served the text field and the focus by now; the key is already down,
            // and its consumed mark stays as the first press left it.
            if (e.repeat) break;
            Key& key = keys[static_cast<size_t>(AddKey(name))];
            key.state.Set(true);
            if (taken) key.consumed = true;
            break;
        }
        case InputEventType::KeyUp: {
            const int i = KeyIndex(NameOf(e));
            if (i < 0) break;
            keys[static_cast<size_t>(i)].state.Set(false);
            keys[static_cast<size_t>(i)].consumed = false;
            break;
        }
        case InputEventType::TextInput: {
            const std::string_view text = NameOf(e);
            typed.append(text);
            if (ui) ui->TextInput(text);
            break;
        }
        case InputEventType::MouseMove:
            mousePosition = {e.x, e.y};
            if (ui) ui->PointerMove(0, mousePosition);
            break;
        case InputEventType::MouseButtonDown: {
            mousePosition = {e.x, e.y};
            const size_t b = Index(e.button);
            // The left button is the UI's pointer; a press that lands on a widget is the UI's.
            mouseOnUi[b] = false;
            if (e.button == MouseButton::Left && ui) mouseOnUi[b] = ui->PointerDown(0, mousePosition, e.button);
            mouse[b].Set(true);
            break;
        }
        case InputEventType::MouseButtonUp: {
            mousePosition = {e.x, e.y};
            const size_t b = Index(e.button);
            // mouseOnUi is left alone here: Held tests it together with held, and the next press
            // sets it anew.
            mouse[b].Set(false);
            if (e.button == MouseButton::Left && ui) ui->PointerUp(0, mousePosition);
            break;
        }
        case InputEventType::MouseWheel:
            // Steps add up over the frame: two events of 1 read as 2. The sum includes steps that
            // also scrolled a widget.
            wheel += e.wheel;
            if (ui && e.wheel != 0.0f) ui->Scroll(mousePosition, {0.0f, e.wheel});
            break;
        case InputEventType::GamepadAxis: {
            const auto i = static_cast<size_t>(e.axis);
            // A NaN or infinite value would spread through the stick length in GetGamepadAxis, so
            // it counts as centred.
            if (i < axes.size()) axes[i] = std::isfinite(e.value) ? Mathf::Clamp(e.value, -1.0f, 1.0f) : 0.0f;
            break;
        }
        case InputEventType::GamepadButtonDown:
        case InputEventType::GamepadButtonUp: {
            const std::string_view name = NameOf(e);
            if (name.empty()) break;
            const bool down = e.type == InputEventType::GamepadButtonDown;
            const auto i = static_cast<size_t>(AddGamepadButton(name));
            State& state = gamepadButtons[i].second;
            // A second down event for a held button neither navigates again nor changes who owns
            // the press.
            if (down && !state.held) {
                UiNavigation command{};
                // Navigate has to run before Takes, because the d-pad moves the focus too. So
                // "dpdown" moves it and stays with the game, while an accepted "a" belongs to the
                // UI until it is released.
                padConsumed[i] = ui && NavigationForPadButton(name, command) && ui->Navigate(command) && Takes(command);
            }
            if (!down) padConsumed[i] = false;
            state.Set(down);
            break;
        }
        case InputEventType::GamepadConnected:
            gamepadConnected = true;
            break;
        case InputEventType::GamepadDisconnected:
            gamepadConnected = false;
            // A pad that is gone sends no more releases; without this a pushed stick or held
            // button would go on acting.
            axes.fill(0.0f);
            for (auto& [name, state] : gamepadButtons) state.Set(false);
            break;
        case InputEventType::WindowResized:
            if (e.width > 0 && e.height > 0) {
                screenWidth = e.width;
                screenHeight = e.height;
                if (ui) ui->SetScreenSize(e.width, e.height);
            }
            break;
        case InputEventType::FocusLost:
            // Releases that happen while another window has the focus may not arrive here, so all
            // controls are let go now. The UI's pointer is cancelled rather than released, since
            // no button came up.
            ReleaseEverything();
            if (ui) ui->PointerCancel(0);
            break;
    }
    // Runs after each event, not once a frame, so that a press and a release arriving in the same
    // frame both reach the action state.
    RefreshActions();
}

void InputSystem::ReleaseEverything() {
    for (Key& k : keys) {
        k.state.Set(false);
        k.consumed = false;
    }
    for (State& m : mouse) m.Set(false);
    mouseOnUi.fill(false);
    for (auto& [name, state] : gamepadButtons) state.Set(false);
    std::fill(padConsumed.begin(), padConsumed.end(), false);
    axes.fill(0.0f);
}

// Ends the one-frame signals; held states, axis values and the mouse position carry over. Skipping
// it would leave GetButtonDown true frame after frame while the wheel and the typed text pile up.
void InputSystem::EndFrame() {
    for (Key& k : keys) k.state.pressed = k.state.released = false;
    for (State& m : mouse) m.pressed = m.released = false;
    for (auto& [name, state] : gamepadButtons) state.pressed = state.released = false;
    for (ButtonAction& a : buttonActions) a.state.pressed = a.state.released = false;
    wheel = 0.0f;
    typed.clear();
}

// ---- Actions ----

bool InputSystem::Held(const ResolvedButton& s) const {
    const IUiInputTarget* ui = runtime.GetSystemInterface<IUiInputTarget>();
    const bool editing = ui && ui->IsEditingText();
    // Text editing mutes the keys only, so "W" typed into a field holds no action; mouse and
    // gamepad sources still count.
    if (!editing)
        for (int k : s.keys)
            if (keys[static_cast<size_t>(k)].state.held && !keys[static_cast<size_t>(k)].consumed) return true;
    for (int m : s.mouse)
        if (mouse[static_cast<size_t>(m)].held && !mouseOnUi[static_cast<size_t>(m)]) return true;
    for (int b : s.buttons)
        if (gamepadButtons[static_cast<size_t>(b)].second.held && !padConsumed[static_cast<size_t>(b)]) return true;
    // Strictly above the threshold: with 0.5, a trigger reading 0.5 is not held and 0.6 is. A
    // stick axis bound here counts in its positive direction only, after the dead zone.
    for (int a : s.axes)
        if (GetGamepadAxis(static_cast<GamepadAxis>(a)) > bindings.TriggerThreshold) return true;
    return false;
}

// Only button actions keep state, for their presses and releases; axis actions are worked out when
// GetAxis2D is called.
void InputSystem::RefreshActions() {
    for (ButtonAction& a : buttonActions) a.state.Set(Held(a.sources));
}

// Looks among button actions only. The pointer refers into buttonActions and is good until the
// next SetBindings.
const InputSystem::ButtonAction* InputSystem::FindButton(std::string_view action) const {
    for (const ButtonAction& a : buttonActions)
        if (a.name == action) return &a;
    ReportUnknown(action);
    return nullptr;
}

void InputSystem::ReportUnknown(std::string_view action) const {
    // Once per name: a misspelt action read every frame would flood the log.
    if (reportedUnknown.find(action) != reportedUnknown.end()) return;
    reportedUnknown.emplace(action);
    Debug::LogWarning("input: there is no action '" + std::string(action) + "' in the bindings");
}

// Covers buttons and axes and logs nothing, so code can probe for an action without causing the
// warning.
bool InputSystem::HasAction(std::string_view action) const {
    for (const ButtonAction& a : buttonActions)
        if (a.name == action) return true;
    for (const AxisAction& a : axisActions)
        if (a.name == action) return true;
    return false;
}

bool InputSystem::GetButton(std::string_view action) const {
    const ButtonAction* a = FindButton(action);
    return a && a->state.held;
}
bool InputSystem::GetButtonDown(std::string_view action) const {
    const ButtonAction* a = FindButton(action);
    return a && a->state.pressed;
}
bool InputSystem::GetButtonUp(std::string_view action) const {
    const ButtonAction* a = FindButton(action);
    return a && a->state.released;
}

Vector2 InputSystem::GetAxis2D(std::string_view action) const {
    for (const AxisAction& a : axisActions) {
        if (a.name != action) continue;
        Vector2 v{(Held(a.right) ? 1.0f : 0.0f) - (Held(a.left) ? 1.0f : 0.0f),
                  (Held(a.up) ? 1.0f : 0.0f) - (Held(a.down) ? 1.0f : 0.0f)};
        if (a.gamepadX >= 0) v.x += GetGamepadAxis(static_cast<GamepadAxis>(a.gamepadX));
        if (a.gamepadY >= 0) {
            const float y = GetGamepadAxis(static_cast<GamepadAxis>(a.gamepadY));
            v.y += a.invertY ? -y : y;
        }
        // Keys and stick may add up to more than 1. Right and Up give (1, 1), length 1.41, which
        // is cut to about (0.71, 0.71), so a diagonal is no stronger than a single direction.
        return Vector2::ClampMagnitude(v, 1.0f);
    }
    ReportUnknown(action);
    return {};
}

// ---- Devices ----

bool InputSystem::GetKey(std::string_view key) const {
    // Reads the device itself: neither a consumed press nor text editing hides the key, unlike in
    // Held. Asking does not add an entry.
    const int i = KeyIndex(key);
    return i >= 0 && keys[static_cast<size_t>(i)].state.held;
}
bool InputSystem::GetKeyDown(std::string_view key) const {
    const int i = KeyIndex(key);
    return i >= 0 && keys[static_cast<size_t>(i)].state.pressed;
}
bool InputSystem::GetKeyUp(std::string_view key) const {
    const int i = KeyIndex(key);
    return i >= 0 && keys[static_cast<size_t>(i)].state.released;
}

bool InputSystem::GetGamepadButton(std::string_view button) const {
    const int i = GamepadButtonIndex(button);
    return i >= 0 && gamepadButtons[static_cast<size_t>(i)].second.held;
}
bool InputSystem::GetGamepadButtonDown(std::string_view button) const {
    const int i = GamepadButtonIndex(button);
    return i >= 0 && gamepadButtons[static_cast<size_t>(i)].second.pressed;
}

float InputSystem::GetGamepadAxis(GamepadAxis axis) const {
    const float dz = bindings.GamepadDeadZone;
    auto stick = [&](GamepadAxis x, GamepadAxis y, bool wantX) {
        const float vx = axes[static_cast<size_t>(x)], vy = axes[static_cast<size_t>(y)];
        // The dead zone is a circle: both axes of the stick decide, so a small x still reads when
        // y is pushed far. With a zone of 0.2, x = 0.6 and y = 0 give (0.6 - 0.2) / 0.8 = 0.5.
        const float m = std::sqrt(vx * vx + vy * vy);
        // The test against 0 matters for a dead zone of 0, where a centred stick would divide 0 by
        // 0.
        if (m <= dz || m <= 0.0f) return 0.0f;
        // Rescale so the reading starts at 0 at the dead zone's edge and reaches 1 at full push.
        const float k = std::fmin(1.0f, (m - dz) / (1.0f - dz)) / m;
        return (wantX ? vx : vy) * k;
    };
    switch (axis) {
        case GamepadAxis::LeftX: return stick(GamepadAxis::LeftX, GamepadAxis::LeftY, true);
        case GamepadAxis::LeftY: return stick(GamepadAxis::LeftX, GamepadAxis::LeftY, false);
        case GamepadAxis::RightX: return stick(GamepadAxis::RightX, GamepadAxis::RightY, true);
        case GamepadAxis::RightY: return stick(GamepadAxis::RightX, GamepadAxis::RightY, false);
        case GamepadAxis::TriggerLeft:
        case GamepadAxis::TriggerRight: {
            // Triggers get no dead zone; a negative reading counts as released.
            const float v = axes[static_cast<size_t>(axis)];
            return v > 0.0f ? v : 0.0f;
        }
    }
    return 0.0f;
}

}  // namespace Engine
