// The on-screen stick: direction, dead zone, the tap, the handle, and keyboard input.
#include <gtest/gtest.h>

#include <cmath>

#include "UiTestSupport.h"
#include "engine/ui/Joystick.h"

using namespace Engine;
using namespace UiTest;

namespace {

// A stick whose background is 200 units wide, centred at canvas point (200, 200) from the
// bottom-left: at 1280 x 720 its centre is pixel (200, 520) and its radius 100 pixels.
class JoystickTest : public UiFixture {
protected:
    SceneObject* background = nullptr;
    SceneObject* handle = nullptr;
    int taps = 0;
    SceneObject& stickObject = t.runtime.CreateObject("MoveStick", &canvasObject);
    Joystick& stick = MakeStick();

    Joystick& MakeStick() {
        stickObject.AddComponent<RectTransform>()->Place({0, 0}, {200, 200}, {300, 300});
        background = &t.runtime.CreateObject("Background", &stickObject);
        background->AddComponent<RectTransform>()->Place({0.5f, 0.5f}, {0, 0}, {200, 200});
        background->AddComponent<Image>()->Icon = "Circle";
        handle = &t.runtime.CreateObject("Handle", background);
        handle->AddComponent<RectTransform>()->Place({0.5f, 0.5f}, {0, 0}, {80, 80});
        handle->AddComponent<Image>()->Icon = "Circle";
        handle->GetComponent<Image>()->RaycastTarget = false;
        auto* j = stickObject.AddComponent<Joystick>();
        j->Background = Ref<RectTransform>(background->GetComponent<RectTransform>());
        j->Handle = Ref<RectTransform>(handle->GetComponent<RectTransform>());
        j->DeadZone = 0.1f;
        j->OnTap.AddListener([this] { ++taps; });
        return *j;
    }
    Vector2 Centre() const { return background->GetComponent<RectTransform>()->ScreenRect().Center(); }
};

TEST_F(JoystickTest, APushToThirtyPercentOfTheRangeReadsALengthOfPointThree) {
    struct Case {
        const char* what;
        int width, height;
        Vector2 unit;  // direction on screen (y down)
    };
    const Case cases[] = {
        {"right, reference screen", 1280, 720, {1, 0}},
        {"up, reference screen", 1280, 720, {0, -1}},
        {"down-left, reference screen", 1280, 720, {-0.6f, 0.8f}},
        {"right, twice the pixels", 2560, 1440, {1, 0}},
        {"up, a narrow window", 960, 720, {0, -1}},
    };
    for (const Case& c : cases) {
        ui.SetScreenSize(c.width, c.height);
        ui.LayoutNow();
        const Rect r = background->GetComponent<RectTransform>()->ScreenRect();
        const float radius = r.width * 0.5f;
        const Vector2 at = r.Center() + c.unit * (0.3f * radius);
        ui.PointerDown(3, at);
        EXPECT_TRUE(stick.IsHeld()) << c.what;
        EXPECT_NEAR(stick.Direction().Magnitude(), 0.3f, 1e-4f) << c.what;
        // The stick's y points up the screen.
        EXPECT_NEAR(stick.Horizontal(), 0.3f * c.unit.x, 1e-4f) << c.what;
        EXPECT_NEAR(stick.Vertical(), -0.3f * c.unit.y, 1e-4f) << c.what;
        // The handle sits 30 % of the way to the edge.
        EXPECT_NEAR(handle->GetComponent<RectTransform>()->AnchoredPosition.Magnitude(), 30.0f, 1e-3f) << c.what;
        ui.PointerUp(3, at);
        EXPECT_EQ(stick.Direction(), Vector2()) << c.what;
        EXPECT_EQ(handle->GetComponent<RectTransform>()->AnchoredPosition, Vector2()) << c.what;
    }
}

TEST_F(JoystickTest, TheDirectionIsAtMostOneAndZeroInsideTheDeadZone) {
    ui.LayoutNow();
    const Vector2 c = Centre();
    ui.PointerDown(0, c + Vector2{5, 0});
    EXPECT_EQ(stick.Direction(), Vector2());
    EXPECT_NEAR(stick.Magnitude(), 0.05f, 1e-5f);
    ui.PointerMove(0, c + Vector2{0, -250});  // far past the edge, upward
    EXPECT_NEAR(stick.Direction().Magnitude(), 1.0f, 1e-5f);
    EXPECT_NEAR(stick.Vertical(), 1.0f, 1e-5f);
    // Dragging goes on outside the stick's own rectangle.
    ui.PointerMove(0, c + Vector2{-600, 300});
    EXPECT_NEAR(stick.Direction().Magnitude(), 1.0f, 1e-5f);
    EXPECT_LT(stick.Horizontal(), -0.8f);
    ui.PointerUp(0, c);
}

TEST_F(JoystickTest, AQuickTapInsideTheDeadZoneTapsAndADragOrALongPressDoesNot) {
    ui.LayoutNow();
    const Vector2 c = Centre();
    // Pressed for 10 frames (1/6 s), never leaving the dead zone.
    ui.PointerDown(0, c + Vector2{3, 4});
    t.Frames(10);
    ui.PointerUp(0, c + Vector2{3, 4});
    EXPECT_EQ(taps, 1);

    // Held for 0.25 s.
    ui.PointerDown(0, c);
    t.Frames(15);
    ui.PointerUp(0, c);
    EXPECT_EQ(taps, 1);

    // A quick drag out of the dead zone.
    ui.PointerDown(0, c);
    ui.PointerMove(0, c + Vector2{60, 0});
    t.Frames(3);
    ui.PointerUp(0, c + Vector2{60, 0});
    EXPECT_EQ(taps, 1);

    // The timer runs on scaled time: at half speed 20 frames are 1/6 s of game time.
    t.runtime.GetTime().SetTimeScale(0.5f);
    ui.PointerDown(0, c);
    t.Frames(20);
    EXPECT_NEAR(stick.TapTimer(), 20.0f / 120.0f, 1e-4f);
    ui.PointerUp(0, c);
    EXPECT_EQ(taps, 2);
}

TEST_F(JoystickTest, OneFingerDrivesTheStickAndASecondOneIsIgnored) {
    ui.LayoutNow();
    const Vector2 c = Centre();
    ui.PointerDown(1, c + Vector2{50, 0});
    ui.PointerDown(2, c + Vector2{-50, 0});
    EXPECT_NEAR(stick.Horizontal(), 0.5f, 1e-5f);
    ui.PointerMove(2, c + Vector2{-90, 0});
    EXPECT_NEAR(stick.Horizontal(), 0.5f, 1e-5f);
    ui.PointerUp(2, c);
    EXPECT_TRUE(stick.IsHeld());
    ui.PointerUp(1, c + Vector2{50, 0});
    EXPECT_FALSE(stick.IsHeld());
}

TEST_F(JoystickTest, ExternalInputDrivesTheStickWhileNoPointerHoldsIt) {
    ui.LayoutNow();
    stick.SetExternalInput({0, 1});
    EXPECT_EQ(stick.Direction(), Vector2(0, 1));
    EXPECT_NEAR(handle->GetComponent<RectTransform>()->AnchoredPosition.y, 100.0f, 1e-3f);
    // Diagonal keys give (1, 1); the stick keeps its length at 1.
    stick.SetExternalInput({1, 1});
    EXPECT_NEAR(stick.Direction().Magnitude(), 1.0f, 1e-5f);
    stick.SetExternalInput({NAN, 1});
    EXPECT_EQ(stick.Direction(), Vector2());

    stick.SetExternalInput({0, 1});
    ui.PointerDown(0, Centre() + Vector2{40, 0});
    EXPECT_NEAR(stick.Horizontal(), 0.4f, 1e-5f);
    EXPECT_NEAR(stick.Vertical(), 0.0f, 1e-5f);
    ui.PointerUp(0, Centre() + Vector2{40, 0});
    EXPECT_EQ(stick.Direction(), Vector2(0, 1));
    stick.SetExternalInput({});
    EXPECT_EQ(stick.Direction(), Vector2());
}

TEST_F(JoystickTest, AFloatingStickMovesUnderThePressAndReturns) {
    stick.Floating = true;
    // The stick's object covers a larger area; pressing anywhere on it brings the background.
    stickObject.AddComponent<Image>()->Color = Color::Clear();
    ui.LayoutNow();
    const Vector2 home = background->GetComponent<RectTransform>()->AnchoredPosition;
    const Vector2 press = Centre() + Vector2{-120, 100};
    ui.PointerDown(0, press);
    EXPECT_EQ(stick.Direction(), Vector2());
    ui.PointerMove(0, press + Vector2{0, -50});
    EXPECT_NEAR(stick.Vertical(), 0.5f, 1e-5f);
    ui.LayoutNow();
    EXPECT_NEAR(Vector2::Distance(Centre(), press), 0.0f, 1e-3f);
    ui.PointerUp(0, press);
    EXPECT_EQ(background->GetComponent<RectTransform>()->AnchoredPosition, home);
}

TEST_F(JoystickTest, DisablingTheStickReleasesItWithoutATap) {
    ui.LayoutNow();
    ui.PointerDown(0, Centre());
    stick.SetEnabled(false);
    EXPECT_FALSE(stick.IsHeld());
    stick.SetEnabled(true);
    ui.PointerUp(0, Centre());
    EXPECT_EQ(taps, 0);
    EXPECT_EQ(stick.Direction(), Vector2());
}

}  // namespace
