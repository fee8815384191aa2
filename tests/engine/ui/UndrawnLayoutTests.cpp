// When the layout is computed: each drawn frame, and, in a run that nobody draws, only when
// something reads a rectangle; and that the widgets each object offers the layout follow its
// component list.
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/ui/Joystick.h"

using namespace Engine;
using namespace UiTest;

namespace {

class UndrawnLayoutTest : public UiFixture {
protected:
    SceneObject& panel = Panel("Panel", canvasObject, 100, 50, 200, 80);
    RectTransform& rect = *panel.GetComponent<RectTransform>();
};

TEST_F(UndrawnLayoutTest, DrawnFramesLayOutEachFrameAndUndrawnOnesOnlyWhenARectangleIsRead) {
    struct Case {
        const char* what;
        bool drawHeadless;
        uint64_t layoutsOverTenUnreadFrames;
    };
    const Case cases[] = {
        {"drawn headless", true, 10},
        {"nobody draws", false, 0},
    };
    for (const Case& c : cases) {
        ui.DrawHeadless = c.drawHeadless;
        t.Frames(1);
        const uint64_t before = ui.LayoutCount();
        t.Frames(10);
        EXPECT_EQ(ui.LayoutCount() - before, c.layoutsOverTenUnreadFrames) << c.what;
    }

    // Undrawn: a rectangle read after a frame is this frame's, whatever moved since the last
    // pass, and reading it again (or another one) in the same frame lays out no more.
    ui.DrawHeadless = false;
    t.Frames(1);
    rect.AnchoredPosition.x += 40;
    t.Frames(1);
    const uint64_t before = ui.LayoutCount();
    EXPECT_EQ(rect.ScreenRect(), Rect(140, 50, 200, 80));
    EXPECT_TRUE(rect.WasLaidOut());
    EXPECT_EQ(canvasObject.GetComponent<RectTransform>()->ScreenRect(), Rect(0, 0, 1280, 720));
    EXPECT_EQ(ui.LayoutCount(), before + 1);

    // A widget switched off since the last read is no longer laid out.
    panel.SetActive(false);
    t.Frames(1);
    EXPECT_FALSE(rect.WasLaidOut());
}

TEST_F(UndrawnLayoutTest, PressesAndClicksOfAnUndrawnRunMeetTheWidgetsWhereTheyAreNow) {
    ui.DrawHeadless = false;
    int clicks = 0;
    Button& button = *panel.AddComponent<Button>();
    button.OnClick.AddListener([&clicks] { ++clicks; });
    t.Frames(3);
    // Moved away from under the first tap, which now misses it; the second finds it.
    rect.AnchoredPosition.x += 500;
    t.Frames(1);
    Tap({150, 90});
    EXPECT_EQ(clicks, 0);
    Tap({650, 90});
    EXPECT_EQ(clicks, 1);
}

TEST_F(UndrawnLayoutTest, AStickPushedByTheKeysEachFrameMakesNoLayout) {
    ui.DrawHeadless = false;
    SceneObject& stickObject = t.runtime.CreateObject("Stick", &canvasObject);
    stickObject.AddComponent<RectTransform>()->Place({0, 0}, {200, 200}, {200, 200});
    SceneObject& handle = t.runtime.CreateObject("Handle", &stickObject);
    handle.AddComponent<RectTransform>()->Place({0.5f, 0.5f}, {0, 0}, {80, 80});
    auto& stick = *stickObject.AddComponent<Joystick>();
    stick.Handle = Ref<RectTransform>(handle.GetComponent<RectTransform>());
    ui.LayoutNow();
    t.Frames(1);
    const uint64_t before = ui.LayoutCount();
    for (int i = 0; i < 5; ++i) {
        stick.SetExternalInput({0, 1});
        t.Frames(1);
    }
    EXPECT_EQ(ui.LayoutCount(), before);
    // The handle sits at the edge of the last laid-out background, 100 units up.
    EXPECT_NEAR(handle.GetComponent<RectTransform>()->AnchoredPosition.y, 100.0f, 1e-3f);
    EXPECT_EQ(stick.Direction(), Vector2(0, 1));
}

// The layout keeps each object's widget components between passes; these change the list.
TEST_F(UndrawnLayoutTest, WidgetsAddedOrRemovedAfterAPassAreSeenByTheNext) {
    SceneObject& bare = t.runtime.CreateObject("Bare", &canvasObject);
    PlaceTopLeft(bare, 600, 300, 100, 100);
    const Vector2 inBare{650, 350};
    ui.LayoutNow();
    EXPECT_EQ(ui.Raycast(inBare), nullptr);

    Image& image = *bare.AddComponent<Image>();
    EXPECT_EQ(ui.Raycast(inBare), &bare);
    t.Frames(1);
    EXPECT_EQ(ui.LastFrame().Images, 2);

    t.runtime.Destroy(image);
    t.Frames(1);  // drawn once more, gone at the end of the frame
    EXPECT_EQ(ui.Raycast(inBare), nullptr);
    t.Frames(1);
    EXPECT_EQ(ui.LastFrame().Images, 1);

    // A whole object replaced by another in the same place of the hierarchy.
    t.runtime.Destroy(bare);
    t.Frames(1);
    SceneObject& other = t.runtime.CreateObject("Other", &canvasObject);
    PlaceTopLeft(other, 600, 300, 100, 100);
    EXPECT_EQ(ui.Raycast(inBare), nullptr);
    other.AddComponent<Image>();
    EXPECT_EQ(ui.Raycast(inBare), &other);
}

TEST_F(UndrawnLayoutTest, AnObjectWithMoreWidgetComponentsThanTheLayoutKeepsInlineIsStillLaidOutWhole) {
    SceneObject& crowded = t.runtime.CreateObject("Crowded", &canvasObject);
    PlaceTopLeft(crowded, 600, 300, 100, 100);
    // Disabled graphics first; the one that catches the pointer comes last.
    for (int i = 0; i < 10; ++i) {
        Image* filler = crowded.AddComponent<Image>();
        filler->SetEnabled(false);
        filler->RaycastTarget = false;
    }
    crowded.AddComponent<Image>();
    ui.LayoutNow();
    EXPECT_EQ(ui.Raycast({650, 350}), &crowded);
    t.Frames(1);
    EXPECT_EQ(ui.LastFrame().Images, 2);  // the panel's and the last one
}

}  // namespace
