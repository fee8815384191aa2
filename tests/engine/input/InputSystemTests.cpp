// Keyboard, mouse and gamepad state, the named actions from the bindings file, and the mouse and
// keys reaching the widgets.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/core/Exceptions.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/IPointerDownHandler.h"
#include "engine/ui/IPointerUpHandler.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "support/TestSupport.h"

using namespace Engine;

namespace {

// Feeds hand-made input events to the input system and checks the key, button and axis state, the
// named actions and the widgets that react. The helpers here build one event each, and the
// fixtures pass it straight to HandleEvent, so state can be read at once without running a frame.
// Advancing a frame is what ends the pressed and released flags and the wheel value. The UI tests
// add a canvas, where a pointer press or typed text goes to a widget and is kept from the game's
// actions. The last tests parse bindings text and check how errors and unknown actions are
// reported.
InputEvent Named(InputEventType type, const char* name) {
    InputEvent e;
    e.type = type;
    // Copies at most one byte less than the array holds, so a longer name is cut; a shorter one is
    // padded with zeros.
    std::strncpy(e.name, name, sizeof e.name - 1);
    return e;
}
InputEvent KeyDown(const char* name, bool repeat = false) {
    InputEvent e = Named(InputEventType::KeyDown, name);
    e.repeat = repeat;
    return e;
}
InputEvent KeyUp(const char* name) { return Named(InputEventType::KeyUp, name); }
InputEvent Typed(const char* text) { return Named(InputEventType::TextInput, text); }
InputEvent Mouse(InputEventType type, float x, float y, MouseButton button = MouseButton::Left) {
    InputEvent e;
    e.type = type;
    e.x = x;
    e.y = y;
    e.button = button;
    return e;
}
InputEvent Axis(GamepadAxis axis, float value) {
    InputEvent e;
    e.type = InputEventType::GamepadAxis;
    e.axis = axis;
    e.value = value;
    return e;
}
InputEvent Pad(bool down, const char* name) {
    return Named(down ? InputEventType::GamepadButtonDown : InputEventType::GamepadButtonUp, name);
}
InputEvent Of(InputEventType type) {
    InputEvent e;
    e.type = type;
    return e;
}

// The project's own bindings file, with the UI present as in the game.
class InputTest : public ::testing::Test {
protected:
    // Members are built in this order: the runtime must exist before the two systems that are
    // added to it. The data folder is the project's own, so renaming an action in its bindings
    // file makes these tests fail.
    Testing::TestRuntime t{THICKET_SOURCE_DATA_DIR};
    UiSystem& ui = t.runtime.AddSystem<UiSystem>(t.runtime);
    InputSystem& input = t.runtime.AddSystem<InputSystem>(t.runtime);
    void Send(const InputEvent& e) { input.HandleEvent(e); }
    void Frame() { t.Frames(1); }
};

TEST_F(InputTest, TheProjectBindsTheActionsTheGameReads) {
    for (const char* action : {"Move", "Aim", "Fire", "Tap", "Menu", "Fullscreen"}) EXPECT_TRUE(input.HasAction(action)) << action;
}

TEST_F(InputTest, KeysReportHeldPressedAndReleasedForTheFrameTheyHappenIn) {
    Send(KeyDown("W"));
    EXPECT_TRUE(input.GetKey("w"));  // names ignore case
    EXPECT_TRUE(input.GetKeyDown("W"));
    Frame();
    EXPECT_TRUE(input.GetKey("W"));
    EXPECT_FALSE(input.GetKeyDown("W"));
    Send(KeyDown("W", true));  // key repeat is not a new press
    EXPECT_FALSE(input.GetKeyDown("W"));
    Send(KeyUp("W"));
    EXPECT_FALSE(input.GetKey("W"));
    EXPECT_TRUE(input.GetKeyUp("W"));
    Frame();
    EXPECT_FALSE(input.GetKeyUp("W"));

    // Pressed and released between two frames: the frame still sees both.
    Send(KeyDown("Escape"));
    Send(KeyUp("Escape"));
    // Menu is reached through the Escape key, so this also shows that a named action keeps both
    // edges of a quick tap, even though the button is no longer held.
    EXPECT_TRUE(input.GetButtonDown("Menu"));
    EXPECT_TRUE(input.GetButtonUp("Menu"));
    EXPECT_FALSE(input.GetButton("Menu"));
    Frame();
    EXPECT_FALSE(input.GetButtonDown("Menu"));
    EXPECT_FALSE(input.GetKey("NeverPressed"));
}

TEST_F(InputTest, WasdArrowsAndTheLeftStickMoveAndTheRightStickAims) {
    struct Case {
        std::vector<const char*> keys;
        Vector2 expected;
    };
    // Two keys at right angles would give (1, 1), of length 1.414. Scaled to length 1, each part
    // is the square root of 0.5, about 0.707, so diagonal movement is no faster.
    const float d = std::sqrt(0.5f);
    const Case cases[] = {
        {{"W"}, {0, 1}},         {{"Up"}, {0, 1}},        {{"S"}, {0, -1}},       {{"A"}, {-1, 0}},
        {{"Right"}, {1, 0}},     {{"W", "D"}, {d, d}},    {{"A", "D"}, {0, 0}},   {{"Down", "Left"}, {-d, -d}},
        {{"W", "S", "D"}, {1, 0}},
    };
    for (const Case& c : cases) {
        for (const char* k : c.keys) Send(KeyDown(k));
        // Opposite keys cancel before the length is limited: W, S and D together leave (1, 0), not
        // a shortened diagonal.
        const Vector2 v = input.GetAxis2D("Move");
        EXPECT_NEAR(v.x, c.expected.x, 1e-5f) << c.keys[0];
        EXPECT_NEAR(v.y, c.expected.y, 1e-5f) << c.keys[0];
        // Keys are let go after each case; otherwise they would add to the next case's direction.
        for (const char* k : c.keys) Send(KeyUp(k));
    }
    EXPECT_EQ(input.GetAxis2D("Move"), Vector2());

    // The stick: inside the dead zone nothing; beyond it rescaled; pushed away from the player
    // (negative y from the pad) is up.
    Send(Axis(GamepadAxis::LeftY, -0.15f));
    EXPECT_EQ(input.GetAxis2D("Move"), Vector2());
    Send(Axis(GamepadAxis::LeftY, -0.6f));
    // The result fits a dead zone of 0.2 with the rest stretched to the full range: (0.6 - 0.2) /
    // (1 - 0.2) = 0.5. The sign flips because up is positive in the game.
    EXPECT_NEAR(input.GetAxis2D("Move").y, 0.5f, 1e-5f);
    Send(Axis(GamepadAxis::LeftY, -1.0f));
    Send(Axis(GamepadAxis::LeftX, 1.0f));
    // Both axes at full deflection would be 1.414 long; the result is held to 1.
    EXPECT_NEAR(input.GetAxis2D("Move").Magnitude(), 1.0f, 1e-5f);
    EXPECT_EQ(input.GetAxis2D("Aim"), Vector2());
    Send(Axis(GamepadAxis::RightX, -1.0f));
    EXPECT_NEAR(input.GetAxis2D("Aim").x, -1.0f, 1e-5f);
    // The pad button is pressed while the stick is still pushed, then the stick is centred, so the
    // -1 read below comes from the pad button alone.
    Send(Pad(true, "dpleft"));
    Send(Axis(GamepadAxis::LeftX, 0));
    Send(Axis(GamepadAxis::LeftY, 0));
    EXPECT_NEAR(input.GetAxis2D("Move").x, -1.0f, 1e-5f);

    // A pad that goes away lets go of everything it held.
    Send(Of(InputEventType::GamepadDisconnected));
    // No release was sent for the pad button or the right stick, so only the disconnect can have
    // cleared them.
    EXPECT_EQ(input.GetAxis2D("Move"), Vector2());
    EXPECT_EQ(input.GetAxis2D("Aim"), Vector2());
}

TEST_F(InputTest, TheLeftButtonAndTheRightTriggerFireTheRightButtonTaps) {
    // This fixture has no widgets, so the press cannot land on one and counts as Fire.
    Send(Mouse(InputEventType::MouseButtonDown, 600, 300));
    EXPECT_TRUE(input.GetButton("Fire"));
    EXPECT_TRUE(input.GetButtonDown("Fire"));
    Send(Mouse(InputEventType::MouseButtonUp, 600, 300));
    EXPECT_FALSE(input.GetButton("Fire"));

    // An analogue trigger becomes a button at some point between 0.4 and 0.9; a light pull must
    // not fire.
    Send(Axis(GamepadAxis::TriggerRight, 0.4f));
    EXPECT_FALSE(input.GetButton("Fire"));
    Send(Axis(GamepadAxis::TriggerRight, 0.9f));
    EXPECT_TRUE(input.GetButton("Fire"));
    // The trigger is let go here because the check after the right click expects Fire to be up.
    Send(Axis(GamepadAxis::TriggerRight, 0.0f));

    Send(Mouse(InputEventType::MouseButtonDown, 600, 300, MouseButton::Right));
    EXPECT_TRUE(input.GetButtonDown("Tap"));
    EXPECT_FALSE(input.GetButton("Fire"));
    Send(Mouse(InputEventType::MouseButtonUp, 600, 300, MouseButton::Right));
    Send(KeyDown("F11"));
    EXPECT_TRUE(input.GetButtonDown("Fullscreen"));
}

class UiInputTest : public InputTest {
protected:
    // The base fixture, with its runtime, is complete before this initializer runs, so MakeCanvas
    // can already create objects in it.
    SceneObject& canvas = MakeCanvas();
    SceneObject& MakeCanvas() {
        SceneObject& c = t.runtime.CreateObject("Canvas");
        c.AddComponent<RectTransform>();
        c.AddComponent<Canvas>();
        return c;
    }
    SceneObject& Widget(const char* name, float x, float y, float w, float h) {
        SceneObject& o = t.runtime.CreateObject(name, &canvas);
        // Negating y lets the tests give places in mouse coordinates, from the top left corner
        // with y growing downward. A widget at (20, 20) of 100 by 60 therefore covers x 20 to 120
        // and y 20 to 80.
        o.AddComponent<RectTransform>()->Place({0, 1}, {x, -y}, {w, h}, {0, 1});
        o.AddComponent<Image>();
        return o;
    }
};

TEST_F(UiInputTest, TheMouseClicksWidgetsAndAPressOnAWidgetDoesNotFire) {
    auto* button = Widget("Menu", 20, 20, 100, 60).AddComponent<Button>();
    int clicks = 0;
    button->OnClick.AddListener([&] { ++clicks; });
    Send(Mouse(InputEventType::MouseMove, 50, 50));
    Send(Mouse(InputEventType::MouseButtonDown, 50, 50));
    // The physical button still reads as held, but the action bound to it stays up, because the
    // press began on a widget.
    EXPECT_TRUE(input.MouseButtonOverUi(MouseButton::Left));
    EXPECT_TRUE(input.GetMouseButton(MouseButton::Left));
    EXPECT_FALSE(input.GetButton("Fire"));
    Send(Mouse(InputEventType::MouseButtonUp, 50, 50));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(input.MousePosition(), Vector2(50, 50));

    // The same button on the open field fires.
    Send(Mouse(InputEventType::MouseButtonDown, 700, 500));
    EXPECT_TRUE(input.GetButton("Fire"));
    Send(Mouse(InputEventType::MouseButtonUp, 700, 500));
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiInputTest, DraggingTheMouseDrivesAStickAndTheWheelScrolls) {
    SceneObject& stickObject = Widget("Stick", 100, 400, 200, 200);
    auto* stick = stickObject.AddComponent<Joystick>();
    Send(Mouse(InputEventType::MouseButtonDown, 200, 500));
    Send(Mouse(InputEventType::MouseMove, 260, 500));
    // The stick covers x 100 to 300, so its centre is at 200 and its reach is 100. Dragging to 260
    // gives 60 / 100 = 0.6.
    EXPECT_NEAR(stick->Horizontal(), 0.6f, 1e-5f);
    Send(Mouse(InputEventType::MouseButtonUp, 260, 500));
    EXPECT_EQ(stick->Direction(), Vector2());

    InputEvent wheel = Of(InputEventType::MouseWheel);
    // The wheel value belongs to the frame it arrived in: it is readable right after the event and
    // back to zero once the frame ends.
    wheel.wheel = -2;
    Send(wheel);
    EXPECT_EQ(input.MouseWheel(), -2.0f);
    Frame();
    EXPECT_EQ(input.MouseWheel(), 0.0f);
}

TEST_F(UiInputTest, TypingGoesToTheFieldAndKeysDoNotActMeanwhile) {
    SceneObject& fieldObject = Widget("Nickname", 400, 300, 300, 50);
    auto* field = fieldObject.AddComponent<InputField>();
    field->SetCharacterLimit(12);
    std::string submitted;
    field->OnEndEdit.AddListener([&](const std::string& s) { submitted = s; });
    // The field covers x 400 to 700 and y 300 to 350, so this press lands in it and gives it the
    // focus that the typing below relies on.
    Send(Mouse(InputEventType::MouseButtonDown, 450, 320));
    Send(Mouse(InputEventType::MouseButtonUp, 450, 320));
    ASSERT_TRUE(field->IsFocused());

    Send(KeyDown("W"));
    Send(Typed("w"));
    // The key is down, but a focused field keeps it from moving the player; the typed text stays
    // readable from the input system.
    EXPECT_EQ(input.GetAxis2D("Move"), Vector2());
    EXPECT_EQ(input.TypedText(), "w");
    Send(KeyUp("W"));
    Send(Typed("ёжик"));
    Send(KeyDown("Backspace"));
    Send(KeyUp("Backspace"));
    // Backspace removes a whole character, not a byte: the last letter takes two bytes in UTF-8,
    // and removing one would leave broken text.
    EXPECT_EQ(field->GetText(), "wёжи");

    // Escape cancels the edit; it does not also open the menu.
    Send(KeyDown("Escape"));
    EXPECT_FALSE(field->IsFocused());
    EXPECT_EQ(submitted, "");
    EXPECT_FALSE(input.GetButtonDown("Menu"));
    EXPECT_FALSE(input.GetButton("Menu"));
    Send(KeyUp("Escape"));
    // The release and a frame must come between the two presses, so that the second Escape is a
    // new press, now with no field to take it.
    Frame();
    Send(KeyDown("Escape"));
    EXPECT_TRUE(input.GetButtonDown("Menu"));
    Send(KeyUp("Escape"));

    // Enter submits.
    field->ActivateInputField();
    Send(Typed("Ann"));
    Send(KeyDown("Return"));
    // Only the new text is submitted, so nothing of the cancelled edit is left in the field.
    EXPECT_EQ(submitted, "Ann");
}

TEST_F(UiInputTest, LosingFocusReleasesKeysAndThePressWithoutAClick) {
    auto* button = Widget("Play", 20, 20, 100, 60).AddComponent<Button>();
    int clicks = 0;
    button->OnClick.AddListener([&] { ++clicks; });
    Send(KeyDown("D"));
    Send(Mouse(InputEventType::MouseButtonDown, 50, 50));
    Send(Of(InputEventType::FocusLost));
    EXPECT_FALSE(input.GetKey("D"));
    // Losing focus acts as a release for the held key, so code waiting for the release sees it
    // although no key-up event arrives.
    EXPECT_TRUE(input.GetKeyUp("D"));
    EXPECT_EQ(input.GetAxis2D("Move"), Vector2());
    EXPECT_FALSE(button->IsPressed());
    // The button's press was dropped with the focus, so this late release has nothing to complete
    // and must not click.
    Send(Mouse(InputEventType::MouseButtonUp, 50, 50));
    EXPECT_EQ(clicks, 0);
}

TEST_F(UiInputTest, AResizedWindowRescalesTheCanvases) {
    Widget("Corner", 0, 0, 100, 100);
    InputEvent resize = Of(InputEventType::WindowResized);
    resize.width = 2560;
    resize.height = 1440;
    Send(resize);
    EXPECT_EQ(ui.ScreenWidth(), 2560);
    EXPECT_EQ(input.ScreenHeight(), 1440);
    // The widget is 100 units wide, yet 150 is a hit and 250 a miss, as with a scale of two, where
    // it reaches to 200 pixels.
    EXPECT_NE(ui.Raycast({150, 150}), nullptr);
    EXPECT_EQ(ui.Raycast({250, 150}), nullptr);
}

// What the game's desktop controls do each frame: the named actions drive the on-screen stick
// and hold the fire button, so keyboard, gamepad and touch meet in the same widgets.
class DesktopControls : public Component {
public:
    // Both pointers must be set before the first frame runs, since Update uses them straight away.
    Joystick* moveStick = nullptr;
    SceneObject* fireButton = nullptr;
    void Update() override {
        Runtime& rt = GetRuntime();
        auto* input = rt.GetSystem<InputSystem>();
        // Passed on every update, also when it is zero; that is how the stick returns to the
        // centre after the keys are let go.
        moveStick->SetExternalInput(input->GetAxis2D("Move"));
        // A false value ends the hold, so the widget gets its pointer-up without a real pointer
        // being involved.
        rt.GetSystem<UiSystem>()->SimulatePointerHold(*fireButton, input->GetButton("Fire"));
    }
};

// Remembers the last pointer event it was sent, which lets the test see whether the simulated hold
// reached the widget's handlers.
struct FireHold : Component, IPointerDownHandler, IPointerUpHandler {
    bool IsHolding = false;
    void OnPointerDown(const PointerEventData&) override { IsHolding = true; }
    void OnPointerUp(const PointerEventData&) override { IsHolding = false; }
};

TEST_F(UiInputTest, KeysAndTheGamepadDriveTheSameStickAndFireButtonAsTouch) {
    auto* stick = Widget("MoveStick", 50, 450, 200, 200).AddComponent<Joystick>();
    SceneObject& fire = Widget("Fire", 1100, 500, 150, 150);
    auto* hold = fire.AddComponent<FireHold>();
    auto* controls = t.runtime.CreateObject("Controls").AddComponent<DesktopControls>();
    controls->moveStick = stick;
    controls->fireButton = &fire;

    Send(KeyDown("W"));
    Send(KeyDown("D"));
    Frame();
    EXPECT_NEAR(stick->Direction().Magnitude(), 1.0f, 1e-5f);
    // W and D together give about 0.707 on each axis, just above this bound.
    EXPECT_GT(stick->Vertical(), 0.7f);
    Send(KeyUp("W"));
    Send(KeyUp("D"));
    Send(Axis(GamepadAxis::TriggerRight, 1.0f));
    Frame();
    // The frame is what carries the change over: the controls read the actions in Update and only
    // then hand them to the stick and the fire button.
    EXPECT_EQ(stick->Direction(), Vector2());
    EXPECT_TRUE(hold->IsHolding);
    Send(Axis(GamepadAxis::TriggerRight, 0.0f));
    Frame();
    EXPECT_FALSE(hold->IsHolding);

    // A finger on the stick wins over the keys while it holds it.
    Send(KeyDown("A"));
    // The stick covers x 50 to 250 and y 450 to 650, so the finger starts at its centre. Moving up
    // 50 of its 100 reach gives 0.5 vertically, while A pulls left in vain.
    ui.PointerDown(5, {150, 550});
    ui.PointerMove(5, {150, 500});
    Frame();
    EXPECT_NEAR(stick->Vertical(), 0.5f, 1e-5f);
    EXPECT_NEAR(stick->Horizontal(), 0.0f, 1e-5f);
    ui.PointerUp(5, {150, 500});
    // No frame has run since the finger lifted: the stick falls back to the input last handed to
    // it, and A is still held.
    EXPECT_NEAR(stick->Horizontal(), -1.0f, 1e-5f);
}

// ---- Bindings files ----

TEST(InputBindingsTest, ABadFileIsRejectedWithTheEntryThatIsWrong) {
    struct Case {
        const char* json;
        const char* mentions;
    };
    const Case cases[] = {
        {R"({"Buttons": {"Fire": {"Mouse": ["Lefty"]}}})", "Buttons.Fire.Mouse[0]: unknown mouse button 'Lefty'"},
        {R"({"Axes": {"Move": {"GamepadX": "Wheel"}}})", "Axes.Move.GamepadX: unknown gamepad axis 'Wheel'"},
        {R"({"Axes": {"Move": {"Up": ["W"]}}})", "Axes.Move.Up: expected an object"},
        {R"({"Buttons": {"Fire": {"Keys": "W"}}})", "Buttons.Fire.Keys: expected a list of names"},
        {R"({"Buttons": {"Fire": {"Keyz": ["W"]}}})", "Buttons.Fire: unknown entry 'Keyz'"},
        {R"({"GamepadDeadZone": 2})", "GamepadDeadZone: expected a number from"},
        {R"({"Buttons": {"Move": {}}, "Axes": {"Move": {}}})", "Axes.Move: the name is also a button"},
        {R"({"Buttons": )", "not valid JSON"},
    };
    for (const Case& c : cases) {
        try {
            InputBindings::Parse(c.json, "Input.json");
            // Reached only if Parse accepted the text, which is a failure for every case in the
            // table.
            ADD_FAILURE() << c.json;
        } catch (const DataError& e) {
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
            // Searching backwards from position 0 can match only at the very start, so the message
            // must begin with the file name.
            EXPECT_EQ(std::string(e.what()).rfind("Input.json: ", 0), 0u) << e.what();
        }
    }
}

TEST(InputBindingsTest, AFailedLoadKeepsTheBindingsAndUnknownActionsAreReportedOnce) {
    Testing::TestRuntime t{THICKET_SOURCE_DATA_DIR};
    auto& input = t.runtime.AddSystem<InputSystem>(t.runtime);
    Testing::TempDir dir;
    const auto bad = dir.Path() / "Input.json";
    // The temporary stream is closed at the end of this statement, so the whole text is on disk
    // before LoadBindings reads it.
    std::ofstream(bad) << R"({"Buttons": {"Fire": {"Mouse": ["Nose"]}}})";
    EXPECT_THROW(input.LoadBindings(bad), DataError);
    // Menu comes from the project file loaded earlier; a load that fails must leave those bindings
    // as they were.
    EXPECT_TRUE(input.HasAction("Menu"));

    Testing::LogCapture log;
    EXPECT_FALSE(input.GetButton("Jump"));
    EXPECT_FALSE(input.GetButtonDown("Jump"));
    EXPECT_EQ(input.GetAxis2D("Strafe"), Vector2());
    // Jump was asked for twice, through two different calls, yet is reported once; otherwise a
    // game polling each frame would flood the log.
    EXPECT_EQ(log.Count("no action 'Jump'"), 1u);
    EXPECT_EQ(log.Count("no action 'Strafe'"), 1u);

    // Without a file the game simply has no actions (and says so).
    Testing::LogCapture missing;
    // The capture above starts before this runtime and its input system exist, so a message raised
    // during their setup is caught too.
    Testing::TestRuntime empty{dir.Path() / "nothing"};
    auto& none = empty.runtime.AddSystem<InputSystem>(empty.runtime);
    EXPECT_FALSE(none.HasAction("Fire"));
    EXPECT_TRUE(missing.Contains("Input.json is missing"));
}

}  // namespace
