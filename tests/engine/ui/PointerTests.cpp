// Pointer routing: bubbling to handlers, separate pointers, drags taking over presses,
// simulated holds for keyboard and gamepad.
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/ui/IBeginDragHandler.h"
#include "engine/ui/IDragHandler.h"
#include "engine/ui/IEndDragHandler.h"

using namespace Engine;
using namespace UiTest;

namespace {

class PointerTest : public UiFixture {};

TEST_F(PointerTest, APressGoesToTheNearestHandlerAboveTheHitWidgetAndItsReleaseFollowsWherever) {
    SceneObject& fire = Panel("Fire", canvasObject, 1000, 500, 160, 160);
    auto* hold = fire.AddComponent<HoldProbe>();
    // The picture on the button has no handler; the press passes up to the button.
    SceneObject& icon = Panel("Icon", fire, 40, 40, 80, 80);
    icon.GetComponent<Image>()->Icon = "Bullet";

    EXPECT_TRUE(ui.PointerDown(0, {1080, 580}));
    EXPECT_TRUE(hold->IsHolding);
    ui.PointerMove(0, {10, 10});
    ui.PointerUp(0, {10, 10});  // far away: the release still belongs to the button
    EXPECT_FALSE(hold->IsHolding);
    EXPECT_EQ(hold->downs, 1);
    EXPECT_EQ(hold->ups, 1);

    // A release without a press, or a second release, reaches nobody.
    ui.PointerUp(0, {1080, 580});
    EXPECT_EQ(hold->ups, 1);
    EXPECT_FALSE(ui.PointerDown(0, {5, 5}));
    ui.PointerUp(0, {5, 5});
    EXPECT_EQ(hold->downs, 1);
}

TEST_F(PointerTest, EachPointerKeepsItsOwnPress) {
    auto* left = Panel("Move", canvasObject, 0, 400, 300, 300).AddComponent<HoldProbe>();
    auto* right = Panel("Fire", canvasObject, 980, 400, 300, 300).AddComponent<HoldProbe>();
    ui.PointerDown(0, {100, 500});   // the mouse
    ui.PointerDown(7, {1100, 500});  // a finger
    EXPECT_TRUE(left->IsHolding);
    EXPECT_TRUE(right->IsHolding);
    ui.PointerUp(7, {1100, 500});
    EXPECT_TRUE(left->IsHolding);
    EXPECT_FALSE(right->IsHolding);
    EXPECT_TRUE(ui.IsPointerDown(0));
    EXPECT_FALSE(ui.IsPointerDown(7));
    // A second press of the same pointer first ends the one it had.
    ui.PointerDown(0, {1100, 500});
    EXPECT_FALSE(left->IsHolding);
    EXPECT_TRUE(right->IsHolding);
    ui.PointerCancel(0);
    EXPECT_FALSE(right->IsHolding);
}

// Records the drag callbacks it gets.
struct DragProbe : Component, IBeginDragHandler, IDragHandler, IEndDragHandler {
    int begins = 0, drags = 0, ends = 0;
    Vector2 last;
    bool threshold = true;
    void OnBeginDrag(const PointerEventData&) override { ++begins; }
    void OnDrag(const PointerEventData& e) override {
        ++drags;
        last = e.Position;
    }
    void OnEndDrag(const PointerEventData&) override { ++ends; }
    bool UseDragThreshold() const override { return threshold; }
};

TEST_F(PointerTest, ADragStartsPastTheThresholdAndTakesThePressFromAButtonBelowIt) {
    SceneObject& list = Panel("List", canvasObject, 0, 0, 600, 300);
    auto* drag = list.AddComponent<DragProbe>();
    Button& tile = MakeButton("Tile", list, 10, 10, 100, 100);
    int clicks = 0;
    tile.OnClick.AddListener([&] { ++clicks; });

    // A small wobble stays a click.
    ui.PointerDown(0, {50, 50});
    ui.PointerMove(0, {55, 52});
    EXPECT_EQ(drag->begins, 0);
    ui.PointerUp(0, {55, 52});
    EXPECT_EQ(clicks, 1);

    // Moving past the threshold starts the drag; the button is released and not clicked.
    ui.PointerDown(0, {50, 50});
    EXPECT_TRUE(tile.IsPressed());
    ui.PointerMove(0, {75, 50});
    EXPECT_EQ(drag->begins, 1);
    EXPECT_EQ(drag->drags, 1);
    EXPECT_FALSE(tile.IsPressed());
    ui.PointerMove(0, {80, 60});
    EXPECT_EQ(drag->drags, 2);
    EXPECT_EQ(drag->last, Vector2(80, 60));
    ui.PointerUp(0, {50, 50});
    EXPECT_EQ(drag->ends, 1);
    EXPECT_EQ(clicks, 1);

    // A handler without a threshold follows the first movement.
    drag->threshold = false;
    ui.PointerDown(0, {300, 200});
    ui.PointerMove(0, {301, 200});
    EXPECT_EQ(drag->begins, 2);
    ui.PointerUp(0, {301, 200});
}

TEST_F(PointerTest, SimulatedHoldsPressAndReleaseLikeAFingerAndEndInAClick) {
    SceneObject& fire = Panel("Fire", canvasObject, 1000, 500, 160, 160);
    auto* hold = fire.AddComponent<HoldProbe>();
    ui.SimulatePointerHold(fire, true);
    ui.SimulatePointerHold(fire, true);  // already held: nothing more
    EXPECT_TRUE(hold->IsHolding);
    EXPECT_EQ(hold->downs, 1);
    EXPECT_TRUE(ui.IsSimulatedHeld(fire));

    // The mouse works alongside it.
    ui.PointerDown(0, {1080, 580});
    ui.PointerUp(0, {1080, 580});
    EXPECT_EQ(hold->downs, 2);
    EXPECT_EQ(hold->ups, 1);

    ui.SimulatePointerHold(fire, false);
    ui.SimulatePointerHold(fire, false);
    EXPECT_EQ(hold->ups, 2);
    EXPECT_FALSE(ui.IsSimulatedHeld(fire));

    Button& play = MakeButton("Play", canvasObject, 0, 0, 100, 50);
    int clicks = 0;
    play.OnClick.AddListener([&] { ++clicks; });
    ui.SimulatePointerHold(play.Host(), true);
    EXPECT_TRUE(play.IsPressed());
    EXPECT_EQ(clicks, 0);
    ui.SimulatePointerHold(play.Host(), false);
    EXPECT_EQ(clicks, 1);
    ui.SimulateClick(play.Host());
    EXPECT_EQ(clicks, 2);
    play.SetInteractable(false);
    ui.SimulateClick(play.Host());
    EXPECT_EQ(clicks, 2);
}

TEST_F(PointerTest, HandlesToDestroyedWidgetsReadEmptyWhenThePointerComesUp) {
    SceneObject& fire = Panel("Fire", canvasObject, 1000, 500, 160, 160);
    fire.AddComponent<HoldProbe>();
    ui.PointerDown(0, {1080, 580});
    ui.SimulatePointerHold(fire, true);
    t.runtime.Destroy(fire);
    t.Frames(1);
    ui.PointerUp(0, {1080, 580});
    EXPECT_FALSE(ui.IsPointerDown(0));
    EXPECT_EQ(ui.Raycast({1080, 580}), nullptr);
}

TEST_F(PointerTest, ScreenSizeAndScaleMoveWhatIsUnderThePointer) {
    // Anchored to the bottom-right corner, 100 x 100 canvas units.
    SceneObject& corner = t.runtime.CreateObject("Corner", &canvasObject);
    corner.AddComponent<RectTransform>()->Place({1, 0}, {0, 0}, {100, 100}, {1, 0});
    corner.AddComponent<Image>();
    EXPECT_EQ(ui.Raycast({1230, 670}), &corner);
    ui.SetScreenSize(2560, 1440);  // two pixels per unit
    EXPECT_EQ(ui.Raycast({1230, 670}), nullptr);
    EXPECT_EQ(ui.Raycast({2400, 1300}), &corner);
    EXPECT_EQ(ui.Raycast({2350, 1300}), nullptr);
    // Half-size around its pivot (the corner).
    corner.SetLocalScale({0.5f, 0.5f, 1});
    EXPECT_EQ(ui.Raycast({2400, 1300}), nullptr);
    EXPECT_EQ(ui.Raycast({2500, 1400}), &corner);
}

}  // namespace
