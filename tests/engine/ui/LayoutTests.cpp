// Rectangles: anchors and pivots, canvas scaling, nesting with scale, layout groups, sliders,
// scroll views and world-space canvases.
#include <gtest/gtest.h>

#include <cmath>

#include "UiTestSupport.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Slider.h"

using namespace Engine;
using namespace UiTest;

namespace {

// RectTransform works out its rectangle from its own fields and the parent rectangle passed in, so
// a bare one on the stack is enough, with no scene or layout pass. The y axis points up here: a
// rectangle's y is its bottom edge.
TEST(RectTransformTest, AnchorsPivotAndSizeGiveTheRectangleInsideTheParent) {
    struct Case {
        const char* what;
        Vector2 anchorMin, anchorMax, pivot, position, size;
        Rect expected;
    };
    const Rect parent{100, 50, 400, 200};
    // Size adds to the span between the anchors. With both anchors on one point that span is zero
    // and size is the plain size; stretched from 0 to 1, size is a difference, so -20 on a 400 x
    // 200 parent gives 380 x 180. In the last case the top edge hangs 10 below the parent's top at
    // 250, so the 40-high strip runs from 200 to 240.
    const Case cases[] = {
        {"centred point", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 40}, {250, 130, 100, 40}},
        {"bottom-left corner, offset", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {50, 50}, {110, 70, 50, 50}},
        {"top-right pivot", {1, 1}, {1, 1}, {1, 1}, {0, 0}, {80, 30}, {420, 220, 80, 30}},
        {"stretched with a margin", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}, {110, 60, 380, 180}},
        {"stretched across, fixed height at the top", {0, 1}, {1, 1}, {0.5f, 1}, {0, -10}, {0, 40}, {100, 200, 400, 40}},
    };
    for (const Case& c : cases) {
        RectTransform r;
        r.AnchorMin = c.anchorMin;
        r.AnchorMax = c.anchorMax;
        r.Pivot = c.pivot;
        r.AnchoredPosition = c.position;
        r.SizeDelta = c.size;
        EXPECT_EQ(r.ComputeRect(parent), c.expected) << c.what;
    }
}

TEST(CanvasTest, TheScaleFollowsTheScreenFromTheReferenceResolution) {
    struct Case {
        float width, height, match, expected;
    };
    // At 1280 x 1440 the width ratio is 1 and the height ratio 2. Match 0 takes the width, match 1
    // the height, and 0.5 gives their geometric mean, the square root of 2, rather than the
    // average 1.5.
    const Case cases[] = {
        {1280, 720, 0.5f, 1.0f},  {2560, 1440, 0.5f, 2.0f}, {640, 360, 0.0f, 0.5f},
        {1280, 1440, 0.0f, 1.0f}, {1280, 1440, 1.0f, 2.0f}, {1280, 1440, 0.5f, std::sqrt(2.0f)},
    };
    Canvas canvas;
    for (const Case& c : cases) {
        canvas.MatchWidthOrHeight = c.match;
        EXPECT_NEAR(canvas.ScaleFactorFor(c.width, c.height), c.expected, 1e-5f) << c.width << "x" << c.height;
    }
    // A zero reference gives no ratio to scale by, so the factor falls back to 1.
    canvas.ReferenceResolution = {0, 0};
    EXPECT_EQ(canvas.ScaleFactorFor(1280, 720), 1.0f);
}

class LayoutTest : public UiFixture {};

TEST_F(LayoutTest, NestedWidgetsAndTheirScaleMapToScreenPixels) {
    // Twice the reference size makes the canvas scale 2, so a mix-up between canvas units and
    // pixels shows in the numbers below.
    ui.SetScreenSize(2560, 1440);
    SceneObject& panel = t.runtime.CreateObject("Panel", &canvasObject);
    panel.AddComponent<RectTransform>()->Place({0.5f, 0.5f}, {0, 0}, {400, 200});
    SceneObject& child = t.runtime.CreateObject("Child", &panel);
    // Anchor and pivot are both the top-left corner: the child's corner lands 10 units in and 10
    // down from the panel's, at canvas point (450, 450).
    child.AddComponent<RectTransform>()->Place({0, 1}, {10, -10}, {100, 50}, {0, 1});
    ui.LayoutNow();
    // The panel: canvas 440..840 x 260..460 units, two pixels per unit, y flipped.
    EXPECT_EQ(panel.GetComponent<RectTransform>()->ScreenRect(), Rect(880, 520, 800, 400));
    EXPECT_EQ(child.GetComponent<RectTransform>()->ScreenRect(), Rect(900, 540, 200, 100));
    // LayoutRect stays in canvas units with y up, so its y is the bottom edge, 450 - 50 = 400. On
    // screen the top edge counts instead: (720 - 450) * 2 = 540.
    EXPECT_EQ(child.GetComponent<RectTransform>()->LayoutRect(), Rect(450, 400, 100, 50));

    // Scaling the panel by half about its centre shrinks its children with it.
    panel.SetLocalScale({0.5f, 0.5f, 1});
    ui.LayoutNow();
    EXPECT_EQ(panel.GetComponent<RectTransform>()->ScreenRect(), Rect(1080, 620, 400, 200));
    // The panel's centre is pixel (1280, 720). The child's corner was 380 left of it and 180
    // above; half of that is 190 and 90, which gives (1090, 630).
    EXPECT_EQ(child.GetComponent<RectTransform>()->ScreenRect(), Rect(1090, 630, 100, 50));
    // The canvas scale of 2 times the panel's 0.5.
    EXPECT_EQ(child.GetComponent<RectTransform>()->PixelsPerUnit(), Vector2(1, 1));

    // Inactive parts are not laid out.
    panel.SetActive(false);
    ui.LayoutNow();
    // Only the parent was switched off, yet the child's flag from the earlier passes is cleared
    // too, so a stale rectangle can be told from a current one.
    EXPECT_FALSE(child.GetComponent<RectTransform>()->WasLaidOut());
}

TEST_F(LayoutTest, AGroupStacksItsActiveChildrenAndFitsItsOwnSize) {
    SceneObject& list = t.runtime.CreateObject("List", &canvasObject);
    // The height of 10 is a placeholder that FitContent replaces. The pivot at the top keeps the
    // top edge at pixel 100 while the list grows downwards.
    list.AddComponent<RectTransform>()->Place({0, 1}, {100, -100}, {300, 10}, {0, 1});
    auto* group = list.AddComponent<LayoutGroup>();
    group->Axis = LayoutAxis::Vertical;
    group->Spacing = 10;
    group->PaddingTop = 5;
    group->PaddingBottom = 5;
    group->PaddingLeft = 20;
    group->FitContent = true;
    SceneObject* rows[3];
    for (int i = 0; i < 3; ++i) {
        rows[i] = &t.runtime.CreateObject("Row", &list);
        // The three heights differ (40, 50, 60), so a row placed by the wrong neighbour's height
        // would show.
        rows[i]->AddComponent<RectTransform>()->SizeDelta = {200, 40.0f + static_cast<float>(i) * 10};
    }
    ui.LayoutNow();
    EXPECT_EQ(list.GetComponent<RectTransform>()->SizeDelta.y, 5 + 40 + 10 + 50 + 10 + 60 + 5);
    // Each row starts where the last one ended plus the spacing: 100 + 5 = 105, then 105 + 40 + 10
    // = 155, then 155 + 50 + 10 = 215.
    EXPECT_EQ(rows[0]->GetComponent<RectTransform>()->ScreenRect(), Rect(120, 105, 200, 40));
    EXPECT_EQ(rows[1]->GetComponent<RectTransform>()->ScreenRect(), Rect(120, 155, 200, 50));
    EXPECT_EQ(rows[2]->GetComponent<RectTransform>()->ScreenRect(), Rect(120, 215, 200, 60));

    // An inactive row gives up both its height and its gap, so the third row moves up to 155.
    // Expanding widens the rows across the axis to the list's 300 less the left padding of 20.
    rows[1]->SetActive(false);
    group->ExpandChildren = true;
    ui.LayoutNow();
    EXPECT_EQ(list.GetComponent<RectTransform>()->SizeDelta.y, 5 + 40 + 10 + 60 + 5);
    EXPECT_EQ(rows[2]->GetComponent<RectTransform>()->ScreenRect(), Rect(120, 155, 280, 60));

    // A row, centred in a wide strip.
    group->Axis = LayoutAxis::Horizontal;
    // Fitting has to be off here: the list must keep its width of 1000 for there to be spare room
    // to centre in.
    group->FitContent = false;
    group->ExpandChildren = false;
    group->Alignment = TextAnchor::MiddleCenter;
    group->PaddingLeft = group->PaddingTop = group->PaddingBottom = 0;
    list.GetComponent<RectTransform>()->SizeDelta = {1000, 100};
    rows[0]->GetComponent<RectTransform>()->SizeDelta = {280, 40};
    rows[2]->GetComponent<RectTransform>()->SizeDelta = {200, 60};
    ui.LayoutNow();
    // Two children 280 + 10 + 200 wide in 1000: 255 to spare on each side.
    EXPECT_EQ(rows[0]->GetComponent<RectTransform>()->ScreenRect().x, 100 + 255);
    EXPECT_EQ(rows[2]->GetComponent<RectTransform>()->ScreenRect().x, 100 + 255 + 280 + 10);
    // Across the axis each child is centred by its own height: (100 - 40) / 2 = 30.
    EXPECT_EQ(rows[0]->GetComponent<RectTransform>()->ScreenRect().y, 100 + 30);
}

TEST_F(LayoutTest, ASliderKeepsItsValueInRangeAndDrivesItsFill) {
    SceneObject& bar = Panel("LevelSlider", canvasObject, 100, 100, 400, 20);
    auto* slider = bar.AddComponent<Slider>();
    SceneObject& fill = t.runtime.CreateObject("Fill", &bar);
    fill.AddComponent<RectTransform>()->Stretch();
    fill.AddComponent<Image>()->RaycastTarget = false;
    slider->FillRect = Ref<RectTransform>(fill.GetComponent<RectTransform>());
    std::vector<float> changes;
    slider->OnValueChanged.AddListener([&](float v) { changes.push_back(v); });

    slider->SetMaxValue(250);
    slider->SetValue(100);
    slider->SetValue(100);  // no change, no event
    // Clamped to the maximum before listeners hear of it, so the event carries 250 and not 900.
    slider->SetValue(900);
    EXPECT_EQ(slider->Value(), 250);
    // The range moves first, the value follows (a level-up: 250..600, then the score).
    slider->SetMinValue(250);
    slider->SetMaxValue(600);
    slider->SetValue(340);
    EXPECT_EQ(changes, (std::vector<float>{100, 250, 340}));
    // NaN falls back to the minimum, and since that changes the value from 340 it raises the
    // fourth event. The silent setter after it adds none.
    slider->SetValue(NAN);
    EXPECT_EQ(slider->Value(), 250);
    slider->SetValueWithoutNotify(425);
    EXPECT_EQ(changes.size(), 4u);
    // (425 - 250) / (600 - 250) = 0.5, so the fill below covers 200 of the bar's 400 pixels.
    EXPECT_FLOAT_EQ(slider->NormalizedValue(), 0.5f);

    // A designer's nudge of the fill is put back by the next layout.
    fill.GetComponent<RectTransform>()->AnchoredPosition = {0, 0};
    ui.LayoutNow();
    EXPECT_EQ(fill.GetComponent<RectTransform>()->ScreenRect(), Rect(100, 100, 200, 20));

    // Pressing sets the value where the pointer is; a bar that is only shown does not move.
    ui.PointerDown(0, {400, 110});
    // The bar spans pixels 100 to 500, so 400 is three quarters of the way along. The move to 900
    // runs past its end and stops at the maximum.
    EXPECT_FLOAT_EQ(slider->Value(), 250 + 350 * 0.75f);
    ui.PointerMove(0, {900, 110});
    EXPECT_FLOAT_EQ(slider->Value(), 600);
    ui.PointerUp(0, {900, 110});
    slider->Interactable = false;
    ui.PointerDown(0, {100, 110});
    ui.PointerUp(0, {100, 110});
    EXPECT_FLOAT_EQ(slider->Value(), 600);
}

// Members are initialised in the order they are declared, and each object here is the parent or
// host of a later one, so the order must stay: view, scroll, viewport, content.
class ScrollViewTest : public UiFixture {
protected:
    // A 400 x 120 viewport at pixel (100, 100) over a row of ten 100-unit tiles with 10 between.
    SceneObject& view = Panel("Scroll", canvasObject, 100, 100, 400, 120);
    ScrollView& scroll = *view.AddComponent<ScrollView>();
    SceneObject& viewport = t.runtime.CreateObject("Viewport", &view);
    SceneObject& content = t.runtime.CreateObject("Content", &viewport);
    std::vector<Button*> tiles;

    void SetUp() override {
        viewport.AddComponent<RectTransform>()->Stretch();
        viewport.AddComponent<RectMask>();
        auto* c = content.AddComponent<RectTransform>();
        // The width starts at zero and comes from the group's FitContent. Anchored and pivoted at
        // the left, the content grows to the right and its left edge alone tells how far it is
        // scrolled.
        c->Place({0, 1}, {0, 0}, {0, 120}, {0, 1});
        auto* row = content.AddComponent<LayoutGroup>();
        row->Axis = LayoutAxis::Horizontal;
        row->Spacing = 10;
        row->FitContent = true;
        for (int i = 0; i < 10; ++i) {
            Button& tile = MakeButton("Tile", content, 0, 0, 100, 100);
            tiles.push_back(&tile);
        }
        scroll.Content = Ref<RectTransform>(c);
        scroll.Viewport = Ref<RectTransform>(viewport.GetComponent<RectTransform>());
        scroll.Vertical = false;
        // The scroll range depends on the fitted content width, which exists only after a layout,
        // so one runs before each test starts.
        ui.LayoutNow();
    }
    // Reads the rectangle of the last layout, so call LayoutNow after scrolling and before this.
    // The normalized position needs no such pass.
    float ContentLeft() const { return content.GetComponent<RectTransform>()->ScreenRect().x; }
};

TEST_F(ScrollViewTest, TheHorizontalPositionRunsFromTheLeftEdgeToTheRightEdge) {
    // Ten tiles and nine gaps: 1090 units, 690 hidden.
    EXPECT_EQ(content.GetComponent<RectTransform>()->SizeDelta.x, 1090);
    EXPECT_EQ(scroll.HorizontalNormalizedPosition(), 0.0f);
    scroll.SetHorizontalNormalizedPosition(1);
    ui.LayoutNow();
    EXPECT_FLOAT_EQ(ContentLeft(), 100 - 690);
    EXPECT_FLOAT_EQ(scroll.HorizontalNormalizedPosition(), 1.0f);
    scroll.SetHorizontalNormalizedPosition(0.5f);
    ui.LayoutNow();
    EXPECT_FLOAT_EQ(ContentLeft(), 100 - 345);
    scroll.SetHorizontalNormalizedPosition(7);  // clamped
    EXPECT_FLOAT_EQ(scroll.HorizontalNormalizedPosition(), 1.0f);
    scroll.SetHorizontalNormalizedPosition(-1);
    EXPECT_EQ(scroll.HorizontalNormalizedPosition(), 0.0f);
}

TEST_F(ScrollViewTest, DraggingScrollsWithoutClickingTheTileAndATapClicksIt) {
    int clicks = 0;
    tiles[1]->OnClick.AddListener([&] { ++clicks; });
    // Tile 1 spans pixels 210..310.
    ui.PointerDown(0, {250, 150});
    ui.PointerMove(0, {200, 150});
    ui.PointerMove(0, {50, 150});
    ui.PointerUp(0, {50, 150});
    EXPECT_EQ(clicks, 0);
    ui.LayoutNow();
    EXPECT_FLOAT_EQ(ContentLeft(), 100 - 200);

    // Dragging past the end stops at the right edge.
    ui.PointerDown(0, {450, 150});
    ui.PointerMove(0, {-2000, 150});
    ui.PointerUp(0, {-2000, 150});
    EXPECT_FLOAT_EQ(scroll.HorizontalNormalizedPosition(), 1.0f);

    scroll.SetHorizontalNormalizedPosition(0);
    // The tiles must be back in their unscrolled places before the tap, or pixel 250 would not be
    // over tile 1.
    ui.LayoutNow();
    Tap({250, 150});
    EXPECT_EQ(clicks, 1);
    // The mask hides the tiles outside the viewport from the pointer too.
    EXPECT_EQ(ui.Raycast({550, 150}), nullptr);
}

TEST_F(ScrollViewTest, TheWheelScrollsAHorizontalList) {
    // A vertical wheel step moves this view sideways because its vertical scrolling is off. Scroll
    // returns whether something under the pointer took the step.
    EXPECT_TRUE(ui.Scroll({300, 150}, {0, -1}));
    ui.LayoutNow();
    EXPECT_FLOAT_EQ(ContentLeft(), 100 - scroll.ScrollSensitivity);
    EXPECT_FALSE(ui.Scroll({900, 600}, {0, -1}));
}

TEST_F(LayoutTest, AWorldSpaceCanvasNeedsTheCameraAndFollowsItsProjection) {
    SceneObject& overhead = t.runtime.CreateObject("Overhead");
    overhead.AddComponent<RectTransform>()->SizeDelta = {120, 20};
    overhead.AddComponent<Canvas>()->Mode = RenderMode::WorldSpace;
    overhead.SetLocalScale({0.01f, 0.01f, 0.01f});
    overhead.SetPosition({3, 2, 0});
    SceneObject& bar = t.runtime.CreateObject("Healthbar", &overhead);
    bar.AddComponent<RectTransform>()->Stretch();
    bar.AddComponent<Image>();

    ui.LayoutNow();
    // With no projection set there is nowhere on screen to put the canvas, so its widgets are
    // skipped.
    EXPECT_FALSE(bar.GetComponent<RectTransform>()->WasLaidOut());

    // A camera that puts world (x, y) at pixel (640 + 100 x, 360 - 100 y): 100 pixels a metre.
    bool visible = true;
    // The lambda holds visible by reference, so changing the variable later is enough to hide the
    // point. Returning false means the point cannot be shown.
    ui.SetWorldToScreen([&](const Vector3& w, Vector2& s) {
        s = {640 + 100 * w.x, 360 - 100 * w.y};
        return visible;
    });
    ui.LayoutNow();
    // 120 x 20 units of 0.01 m: 120 x 20 pixels, centred on (940, 160).
    EXPECT_EQ(bar.GetComponent<RectTransform>()->ScreenRect(), Rect(880, 150, 120, 20));
    // World-space panels lie beneath screen-space widgets.
    Panel("Cover", canvasObject, 0, 0, 1280, 720);
    // The pixel lies inside both the health bar and the cover, and the cover, the screen canvas's
    // first child, takes the hit.
    EXPECT_EQ(ui.Raycast({900, 160}), canvasObject.Child(0));
    visible = false;
    ui.LayoutNow();
    EXPECT_FALSE(bar.GetComponent<RectTransform>()->WasLaidOut());
}

}  // namespace
