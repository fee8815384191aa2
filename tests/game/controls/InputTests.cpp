// The player's on-screen controls (sticks, fire button, tap, release to fire) and the desktop's
// keyboard, mouse and gamepad on top of them.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Character/DesktopControls.h"
#include "Character/JoystickPlayerController.h"
#include "Character/PointerHoldHandler.h"
#include "ControlsFixture.h"
#include "Events/EventManager.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

using namespace Development;
using Character::JoystickPlayerController;
using Testing::Fighter;

namespace {

// Screen pixels of the 1280 x 720 default screen (y down).
constexpr Engine::Vector2 RotationCentre{1060, 500};  // radius 110
// Follows from the placement in BuildControls, measured from the bottom left corner with y up: 220
// from the left, and 720 - 220 = 500 from the top.
constexpr Engine::Vector2 MoveCentre{220, 500};
// Anchored at the bottom right corner: 1280 - 470 = 810 and 720 - 120 = 600. Move the button in
// BuildControls and this has to move with it.
constexpr Engine::Vector2 FireCentre{810, 600};
// Half of the 220 pixel square that Stick gives each joystick; tests multiply by it to turn a push
// of 0 to 1 into pixels.
constexpr float Radius = 110;

// Puts the on-screen controls into the controls world. Tests press and move fingers straight on
// the UI system, each finger with its own pointer id, run frames, and then compare the requests
// gathered in attacks.
class ControlsTest : public Testing::ControlsWorld {
protected:
    // The runtime owns the system and this is only a reference; t belongs to the base class, so it
    // is already built here.
    ControlsTest() : ui(t.runtime.AddSystem<Engine::UiSystem>(t.runtime)) {}

    // The controls canvas as the player's template has it: built switched off, so the
    // controller sees its sticks when it is switched on.
    JoystickPlayerController* BuildControls(Engine::SceneObject* parent = nullptr, bool desktop = false) {
        Engine::SceneObject& canvas = t.runtime.CreateObject("Controls", parent);
        canvas.SetActive(false);
        canvas.AddComponent<Engine::RectTransform>();
        canvas.AddComponent<Engine::Canvas>();
        move = Stick(canvas, "Move", {0, 0}, {220, 220});
        rotation = Stick(canvas, "Rotation", {1, 0}, {-220, 220});
        Engine::SceneObject& button = t.runtime.CreateObject("Fire", &canvas);
        button.AddComponent<Engine::RectTransform>()->Place({1, 0}, {-470, 120}, {120, 120});
        button.AddComponent<Engine::Image>();
        fire = button.AddComponent<Character::PointerHoldHandler>();
        auto* controller = canvas.AddComponent<JoystickPlayerController>();
        // The three references are filled in while the canvas is still off, because switching it
        // on is the moment the controller looks at them.
        controller->moveJoystick = Engine::Ref<Engine::Joystick>(move);
        controller->rotationJoystick = Engine::Ref<Engine::Joystick>(rotation);
        controller->FireButton = Engine::Ref<Character::PointerHoldHandler>(fire);
        if (desktop) canvas.AddComponent<Character::DesktopControls>();
        canvas.SetActive(true);
        controller->OnAttack();  // null until the first frame
        return controller;
    }
    // Makes one joystick of 220 x 220 pixels around the given offset from its anchor. With a dead
    // zone of 0.15 and a radius of 110, pushes of less than 16.5 pixels give no direction, so the
    // tests use 0.1 and below for inside.
    Engine::Joystick* Stick(Engine::SceneObject& canvas, const char* name, Engine::Vector2 anchor, Engine::Vector2 position) {
        Engine::SceneObject& o = t.runtime.CreateObject(name, &canvas);
        o.AddComponent<Engine::RectTransform>()->Place(anchor, position, {220, 220});
        o.AddComponent<Engine::Image>();
        auto* stick = o.AddComponent<Engine::Joystick>();
        stick->DeadZone = 0.15f;
        return stick;
    }
    // Records the controller's attack requests from its first frame on.
    void Listen(JoystickPlayerController* controller) {
        // The event exists only after the controller's first frame, so run one before calling
        // this. A failed assertion leaves only this helper, not the test that called it.
        ASSERT_NE(controller->OnAttack(), nullptr);
        controller->OnAttack()->AddListener([this](bool v) { attacks.push_back(v); });
    }
    // Counts the requests of one kind; each comparison adds 1 or 0, so {true, false, true} gives 2
    // for true and 1 for false.
    int Count(bool value) const {
        int n = 0;
        for (bool a : attacks) n += a == value;
        return n;
    }

    Engine::UiSystem& ui;
    Engine::Joystick* move = nullptr;
    Engine::Joystick* rotation = nullptr;
    Character::PointerHoldHandler* fire = nullptr;
    // Requests in the order they came: true for a tap or a frame of held fire, false for the shot
    // on letting the rotation stick go. Tests with several parts clear it between them.
    std::vector<bool> attacks;
};

TEST_F(ControlsTest, AnnouncesItselfAtItsFirstFrameWithARequestEventOfItsOwn) {
    std::vector<Character::IPlayerController*> announced;
    Events::ControllerInitEvent::Callback listener{[&](Character::IPlayerController* c) { announced.push_back(c); }};
    // Listening has to start before the controls are built, or the announcement in the first frame
    // would be missed.
    Events::EventManager::OnControllerInited.AddListener(listener);
    JoystickPlayerController* controller = BuildControls();
    EXPECT_EQ(controller->OnAttack(), nullptr);
    EXPECT_TRUE(announced.empty());
    t.Frames(1);
    // The event is shared by the whole program and the listener refers to a local vector, so it is
    // removed before the first ASSERT that could leave the test early.
    Events::EventManager::OnControllerInited.RemoveListener(listener);
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced[0], controller);
    EXPECT_NE(controller->OnAttack(), nullptr);
}

TEST_F(ControlsTest, SticksGiveTheDirectionsOnTheGroundPlane) {
    JoystickPlayerController* controller = BuildControls();
    t.Frames(1);
    // Two fingers at once: 66 pixels to the right is a push of 0.6, and 99 pixels up the screen,
    // negative because y runs down, is one of 0.9.
    ui.PointerDown(1, MoveCentre + Engine::Vector2{Radius * 0.6f, 0});
    ui.PointerDown(2, RotationCentre + Engine::Vector2{0, -Radius * 0.9f});
    const Engine::Vector3 m = controller->GetMoveDirection();
    EXPECT_NEAR(m.x, 0.6f, 1e-4f);
    EXPECT_EQ(m.y, 0.0f);
    EXPECT_EQ(m.z, 0.0f);
    EXPECT_NEAR(controller->GetRotationDirection().z, 0.9f, 1e-4f) << "screen up is the stick's y, the world's z";
    EXPECT_TRUE(controller->IsAiming());
    controller->SetIsAiming(false);
    EXPECT_TRUE(controller->IsAiming()) << "writes are ignored";
    // Inside the dead zone there is no direction and no aiming.
    ui.PointerMove(2, RotationCentre + Engine::Vector2{Radius * 0.1f, 0});
    // The magnitude still reports the raw push of 0.1; only the direction is cut to zero below the
    // dead zone of 0.15.
    EXPECT_NEAR(rotation->Magnitude(), 0.1f, 1e-4f);
    EXPECT_EQ(controller->GetRotationDirection(), Engine::Vector3::Zero());
    EXPECT_FALSE(controller->IsAiming());
}

// One finger on the rotation stick: where it goes (as a fraction of the stick's radius) and for
// how many frames, then it is lifted where it was last.
TEST_F(ControlsTest, TheRotationStickTapsAndFiresOnReleaseUnlessBroughtBackToTheCentre) {
    // A count of 0 frames makes the next move follow at once, with no frame seeing the finger at
    // this point.
    struct Step {
        Engine::Vector2 at;
        int frames;
    };
    // The first step presses the finger down and later ones drag it. Times are counted in frames
    // of 1/60 s, so the 0.2 s limit of a tap is 12 frames: 5 frames inside the dead zone still
    // tap, 15 do not.
    struct Gesture {
        const char* what;
        std::vector<Step> path;
        std::vector<bool> attacks;
    } gestures[] = {
        {"a tap inside the dead zone", {{{0.04f, 0.03f}, 5}}, {true}},
        {"held inside the dead zone past 0.2 s", {{{0, 0}, 15}}, {}},
        {"a quick flick out: no tap, one release shot", {{{0, 0}, 0}, {{0.8f, 0}, 3}}, {false}},
        {"aimed for a while, then let go", {{{0, 0.9f}, 30}}, {false}},
        {"brought back to the centre before letting go cancels", {{{0, 0.9f}, 15}, {{0, 0.05f}, 3}}, {}},
        {"back inside and out again, then let go", {{{0.9f, 0}, 10}, {{0.05f, 0}, 3}, {{-0.7f, 0}, 3}}, {false}},
        {"out and back inside within 0.2 s is a tap", {{{0.9f, 0}, 3}, {{0.02f, 0}, 2}}, {true}},
    };
    // The comma operator fixes the order: build, run the first frame so the event exists, then
    // look the controller up again, as the pointer from BuildControls is dropped.
    Listen((BuildControls(), t.Frames(1), t.runtime.FindObjectOfType<JoystickPlayerController>()));
    for (const Gesture& g : gestures) {
        // One controller goes through all gestures, so each must also leave the stick ready for
        // the next; only the record is reset.
        attacks.clear();
        Engine::Vector2 at;
        for (size_t i = 0; i < g.path.size(); ++i) {
            at = RotationCentre + g.path[i].at * Radius;
            if (i == 0)
                ui.PointerDown(1, at);
            else
                ui.PointerMove(1, at);
            t.Frames(g.path[i].frames);
            EXPECT_TRUE(attacks.empty()) << g.what << ": nothing while held";
        }
        ui.PointerUp(1, at);
        // A third of a second, longer than the tap limit, so a late or second request would still
        // be caught here.
        t.Frames(20);
        EXPECT_EQ(attacks, g.attacks) << g.what;
    }
}

TEST_F(ControlsTest, HoldingTheFireButtonForASecondAsksSixtyTimes) {
    Listen((BuildControls(), t.Frames(1), t.runtime.FindObjectOfType<JoystickPlayerController>()));
    EXPECT_FALSE(fire->IsHolding);
    ui.PointerDown(3, FireCentre);
    // The press counts at once, before any frame has run, so each of the 60 frames that follow
    // asks once.
    EXPECT_TRUE(fire->IsHolding);
    t.Frames(60);
    ui.PointerUp(3, FireCentre);
    EXPECT_FALSE(fire->IsHolding);
    // With the finger up, half a second more must add nothing to the 60.
    t.Frames(30);
    EXPECT_EQ(Count(true), 60);
    EXPECT_EQ(Count(false), 0);
}

TEST_F(ControlsTest, SwitchedOffAndOnTheButtonForgetsItsHoldAndReleaseToFireStartsAfresh) {
    JoystickPlayerController* controller = BuildControls();
    t.Frames(1);
    Listen(controller);
    ui.PointerDown(3, FireCentre);
    // The finger is not lifted in between. Switching off has to drop the hold by itself, or the
    // five frames below would each ask for a shot.
    controller->Host().SetActive(false);
    controller->Host().SetActive(true);
    EXPECT_FALSE(fire->IsHolding);
    t.Frames(5);
    EXPECT_TRUE(attacks.empty());
    // A fresh push out and release still gives its one shot, so switching the canvas off and on
    // has not broken the stick's handling.
    ui.PointerDown(1, RotationCentre + Engine::Vector2{Radius * 0.9f, 0});
    t.Frames(2);
    ui.PointerUp(1, RotationCentre + Engine::Vector2{Radius * 0.9f, 0});
    t.Frames(2);
    EXPECT_EQ(attacks, std::vector<bool>{false});
}

TEST_F(ControlsTest, WithoutSticksThereIsNoDirectionAndNothingFires) {
    Engine::SceneObject& o = t.runtime.CreateObject("Bare");
    auto* controller = o.AddComponent<JoystickPlayerController>();
    t.Frames(3);
    EXPECT_EQ(controller->GetMoveDirection(), Engine::Vector3::Zero());
    EXPECT_EQ(controller->GetRotationDirection(), Engine::Vector3::Zero());
    EXPECT_FALSE(controller->IsAiming());
    // The request event is made in the first frame even when no stick or button is assigned, so
    // listeners can still be added.
    ASSERT_NE(controller->OnAttack(), nullptr);
}

// ---- Desktop controls ----

Engine::InputEvent Key(Engine::InputEventType type, const char* name) {
    Engine::InputEvent e;
    e.type = type;
    // Copies one character less than the array holds, so the last byte is never written and longer
    // names are cut.
    std::strncpy(e.name, name, sizeof e.name - 1);
    return e;
}
// A mouse event at a screen pixel, y down as for the UI. The button is filled in for moves too,
// where the tests leave it at its default.
Engine::InputEvent Mouse(Engine::InputEventType type, Engine::Vector2 p, Engine::MouseButton b = Engine::MouseButton::Left) {
    Engine::InputEvent e;
    e.type = type;
    e.x = p.x;
    e.y = p.y;
    e.button = b;
    return e;
}
// The value stays in force until the next event for that axis, so a test sends one event and then
// runs as many frames as it wants the push to last.
Engine::InputEvent Axis(Engine::GamepadAxis axis, float value) {
    Engine::InputEvent e;
    e.type = Engine::InputEventType::GamepadAxis;
    e.axis = axis;
    e.value = value;
    return e;
}

// Feeds keyboard, mouse and gamepad events into the input system. The desktop controls turn them
// into pushes on the same sticks and fire button, so the requests arrive through the joystick
// controller just as they do from fingers.
class DesktopTest : public ControlsTest {
protected:
    DesktopTest()
        : input(t.runtime.AddSystem<Engine::InputSystem>(
              t.runtime, Engine::InputBindings::Load(THICKET_SOURCE_DATA_DIR "/ProjectSettings/Input.json"))) {
        player = SpawnCharacter("player", {});
        // The hand input is only needed to get the player and its rig set up; below, both
        // controllers are switched over to the joystick controller.
        rig = MakePlayer(player, hand, 0, 55);
        // The rig stands where the player's camera follows from.
        rig->Host().SetPosition({0, 16.5f, -10.3f});
        controller = BuildControls(&player->Host(), true);
        player->PlayerController->SetPlayerController(static_cast<Character::IPlayerController*>(controller));
        player->ShootController->SetPlayerController(controller);
        // Runs the first frame of the player and the controls, without which Listen would find no
        // request event.
        t.Frames(1);
        Listen(controller);
    }
    // The pixel at which the player's camera shows a world point, so tests can name ground
    // positions instead of pixels. It depends on where the rig stands now. It returns a value, so
    // it can use EXPECT but not ASSERT.
    Engine::Vector2 ScreenOf(Engine::Vector3 world) const {
        Engine::Vector2 p;
        EXPECT_TRUE(rig->GetCamera()->WorldToScreen(world, p));
        return p;
    }

    Engine::InputSystem& input;
    Testing::HandInput hand;
    Fighter* player = nullptr;
    Engine::CameraRig* rig = nullptr;
    JoystickPlayerController* controller = nullptr;
};

TEST_F(DesktopTest, TheKeyboardPushesTheMoveStickAndThePlayerWalksAwayFromTheCamera) {
    input.HandleEvent(Key(Engine::InputEventType::KeyDown, "W"));
    t.Frames(1);
    EXPECT_EQ(move->Direction(), (Engine::Vector2{0, 1}));
    t.Frames(30);
    // Half a second at a speed of 5.5 could cover about 2.75 units; the bound of 1 leaves room for
    // getting under way.
    EXPECT_GT(player->Host().Position().z, 1.0f);
    EXPECT_NEAR(player->Host().Position().x, 0.0f, 1e-4f);
    input.HandleEvent(Key(Engine::InputEventType::KeyDown, "D"));
    t.Frames(1);
    EXPECT_NEAR(move->Direction().x, 0.70710678f, 1e-5f) << "two keys: a diagonal of length 1";
    input.HandleEvent(Key(Engine::InputEventType::KeyUp, "W"));
    input.HandleEvent(Key(Engine::InputEventType::KeyUp, "D"));
    t.Frames(1);
    EXPECT_EQ(move->Direction(), Engine::Vector2{});
    EXPECT_EQ(player->PlayerController->SpeedFactor(), 0.0f);
}

TEST_F(DesktopTest, TheMouseAimsTheRotationStickAtTheGroundPointUnderIt) {
    struct Case {
        Engine::Vector3 ground;  // relative to the player
        Engine::Vector2 stick;
    } cases[] = {
        {{2, 0, 0}, {0.5f, 0}},        // MouseAimRadius 4: half a push
        {{0, 0, 3}, {0, 0.75f}},       // away from the camera is up
        {{-6, 0, -6}, {-0.70710678f, -0.70710678f}},  // beyond the radius: a full push
    };
    for (const Case& k : cases) {
        // The target is taken from where the player stands now, then one frame lets the desktop
        // controls read the new mouse position.
        input.HandleEvent(Mouse(Engine::InputEventType::MouseMove, ScreenOf(player->Host().Position() + k.ground)));
        t.Frames(1);
        EXPECT_NEAR(rotation->Direction().x, k.stick.x, 2e-3f) << k.ground.x << "," << k.ground.z;
        EXPECT_NEAR(rotation->Direction().y, k.stick.y, 2e-3f) << k.ground.x << "," << k.ground.z;
        EXPECT_TRUE(controller->IsAiming());
        // The movement controller turns it back into that world direction.
        const Engine::Vector3 world = player->PlayerController->RotationDirection().Normalized();
        EXPECT_NEAR(Engine::Vector3::Dot(world, k.ground.Normalized()), 1.0f, 1e-3f);
    }
    // Over the character itself the stick keeps its last push just out of the dead zone: no
    // release-to-fire shot just for crossing one's own character.
    input.HandleEvent(Mouse(Engine::InputEventType::MouseMove, ScreenOf(player->Host().Position() + Engine::Vector3{0.3f, 0, 0})));
    t.Frames(1);
    // A distance of 0.3 over the aim radius of 4 would be a push of only 0.075, inside the dead
    // zone of 0.15; it is held at 0.2 instead.
    EXPECT_NEAR(rotation->Direction().Magnitude(), 0.2f, 1e-4f);
    input.HandleEvent(Mouse(Engine::InputEventType::MouseMove, ScreenOf(player->Host().Position())));
    // Straight under the mouse there is no direction to take at all, and aiming must still go on
    // without a shot.
    t.Frames(3);
    EXPECT_TRUE(controller->IsAiming());
    EXPECT_TRUE(attacks.empty());
}

TEST_F(DesktopTest, TheLeftButtonHoldsTheFireButtonAndTheRightButtonTaps) {
    const Engine::Vector2 field{640, 200};  // no widget there
    input.HandleEvent(Mouse(Engine::InputEventType::MouseButtonDown, field));
    t.Frames(1);
    EXPECT_TRUE(fire->IsHolding);
    t.Frames(9);
    input.HandleEvent(Mouse(Engine::InputEventType::MouseButtonUp, field));
    t.Frames(1);
    EXPECT_FALSE(fire->IsHolding);
    // One frame after the press and nine more make ten held frames, each with one request.
    EXPECT_EQ(Count(true), 10);
    // Aiming moved the rotation stick out; it stays out, so no release shot.
    EXPECT_EQ(Count(false), 0);

    attacks.clear();
    input.HandleEvent(Mouse(Engine::InputEventType::MouseButtonDown, field, Engine::MouseButton::Right));
    t.Frames(1);
    input.HandleEvent(Mouse(Engine::InputEventType::MouseButtonUp, field, Engine::MouseButton::Right));
    t.Frames(10);
    // A press and release of the right button is a single request, however many frames follow.
    EXPECT_EQ(attacks, std::vector<bool>{true});

    // A press on the on-screen fire button is the button's own.
    attacks.clear();
    input.HandleEvent(Mouse(Engine::InputEventType::MouseButtonDown, FireCentre));
    t.Frames(5);
    input.HandleEvent(Mouse(Engine::InputEventType::MouseButtonUp, FireCentre));
    t.Frames(2);
    // Five frames give five requests, not ten: the press reaches the button through the UI and is
    // not counted again as a press on the open field.
    EXPECT_EQ(Count(true), 5);
    EXPECT_FALSE(fire->IsHolding);
}

TEST_F(DesktopTest, TheGamepadSticksAndTriggerStandInForFingers) {
    input.HandleEvent(Engine::InputEvent{Engine::InputEventType::GamepadConnected});
    input.HandleEvent(Axis(Engine::GamepadAxis::LeftX, -1));
    // The gamepad's y axis runs down, so -1 here becomes +1 on the on-screen stick.
    input.HandleEvent(Axis(Engine::GamepadAxis::RightY, -1));  // pushed up
    t.Frames(1);
    EXPECT_NEAR(move->Direction().x, -1.0f, 1e-5f);
    EXPECT_NEAR(rotation->Direction().y, 1.0f, 1e-5f);
    // A mouse that does not move does not take over.
    t.Frames(5);
    EXPECT_NEAR(rotation->Direction().y, 1.0f, 1e-5f);
    // Let go, the thumbstick springs back through the dead zone for a frame on its way to rest.
    input.HandleEvent(Axis(Engine::GamepadAxis::RightY, -0.3f));
    t.Frames(1);
    input.HandleEvent(Axis(Engine::GamepadAxis::RightY, 0));
    t.Frames(2);
    EXPECT_EQ(rotation->Direction(), Engine::Vector2{});
    EXPECT_EQ(attacks, std::vector<bool>{false}) << "letting the right stick go fires, as on the screen";

    attacks.clear();
    input.HandleEvent(Axis(Engine::GamepadAxis::TriggerRight, 0.9f));
    t.Frames(4);
    input.HandleEvent(Axis(Engine::GamepadAxis::TriggerRight, 0.0f));
    t.Frames(2);
    // The trigger works as a held fire button: pulled for four frames, it asks four times, and the
    // two frames after letting go add none.
    EXPECT_EQ(Count(true), 4);
}

TEST_F(DesktopTest, TheMouseCanDragTheOnScreenRotationStickAndLettingGoFires) {
    input.HandleEvent(Mouse(Engine::InputEventType::MouseMove, {640, 200}));
    t.Frames(1);
    ASSERT_TRUE(controller->IsAiming()) << "the mouse aims";
    const Engine::Vector2 out = RotationCentre + Engine::Vector2{0, -Radius * 0.8f};
    // Press and move arrive before the same frame, so the drag has to be tied to the stick by the
    // press itself; from then on the mouse acts as a finger, not as an aim at the ground.
    input.HandleEvent(Mouse(Engine::InputEventType::MouseButtonDown, RotationCentre));
    input.HandleEvent(Mouse(Engine::InputEventType::MouseMove, out));
    t.Frames(10);
    EXPECT_TRUE(rotation->IsHeld());
    EXPECT_NEAR(rotation->Direction().y, 0.8f, 1e-4f);
    EXPECT_FALSE(fire->IsHolding) << "a press on a widget is no fire";
    input.HandleEvent(Mouse(Engine::InputEventType::MouseButtonUp, out));
    t.Frames(3);
    EXPECT_EQ(attacks, std::vector<bool>{false});
    // The mouse aims again once it moves, without another shot.
    input.HandleEvent(Mouse(Engine::InputEventType::MouseMove, {640, 200}));
    t.Frames(3);
    EXPECT_TRUE(controller->IsAiming());
    // The record is not cleared after the drag, so one entry still means that going back to mouse
    // aim fired nothing.
    EXPECT_EQ(attacks, std::vector<bool>{false});
}

TEST_F(DesktopTest, AFingerOnTheStickWinsOverTheKeyboard) {
    // The key stays down through the whole test. While the finger holds the stick its 0.9 to the
    // right counts; once it lifts, the key pushes fully left again without a new event.
    input.HandleEvent(Key(Engine::InputEventType::KeyDown, "A"));
    ui.PointerDown(7, MoveCentre + Engine::Vector2{Radius * 0.9f, 0});
    t.Frames(1);
    EXPECT_NEAR(move->Direction().x, 0.9f, 1e-5f);
    ui.PointerUp(7, MoveCentre + Engine::Vector2{Radius * 0.9f, 0});
    t.Frames(1);
    EXPECT_NEAR(move->Direction().x, -1.0f, 1e-5f);
}

}  // namespace
