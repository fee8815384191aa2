// Buttons: clicks, interactable, what counts as a click, tints, listeners and layout-file calls.
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/core/Exceptions.h"
#include "engine/ui/UiActions.h"
#include "engine/ui/UiEvent.h"

using namespace Engine;
using namespace UiTest;

namespace {

// A button covering x 100 to 300 and y 100 to 180, with its clicks counted. Taps at (150, 140)
// land on it; x = 400 is beside it.
class ButtonTest : public UiFixture {
protected:
    Button& button = MakeButton("Play", canvasObject, 100, 100, 200, 80);
    int clicks = 0;
    void SetUp() override { button.OnClick.AddListener([this] { ++clicks; }); }
};

TEST_F(ButtonTest, AClickOnAnInteractableButtonFiresOnceAndOnANonInteractableOneNever) {
    Tap({150, 140});
    EXPECT_EQ(clicks, 1);

    button.SetInteractable(false);
    Tap({150, 140});
    Tap({150, 140});
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button.IsPressed());

    // Taps made while the button was off must not be kept for later: the next one takes the count
    // from 1 to 2.
    button.SetInteractable(true);
    Tap({150, 140});
    EXPECT_EQ(clicks, 2);
}

TEST_F(ButtonTest, OnlyAPressAndReleaseOverTheSameButtonIsAClick) {
    struct Case {
        const char* what;
        Vector2 down, up;
        int clicks;
    };
    // The rectangle is half open: x = 100 belongs to the button and x = 300 does not, so two
    // buttons side by side do not both claim the shared edge. The first row moves between nearly
    // opposite corners, so travel inside the button must not cancel the click.
    const Case cases[] = {
        {"inside, inside", {110, 110}, {290, 170}, 1},
        {"pressed inside, released outside", {150, 140}, {400, 140}, 0},
        {"pressed outside, released inside", {400, 140}, {150, 140}, 0},
        {"on the right edge (excluded)", {300, 140}, {300, 140}, 0},
        {"on the left edge (included)", {100, 140}, {100, 140}, 1},
    };
    for (const Case& c : cases) {
        // The counter is shared by all the cases, so each starts from zero.
        clicks = 0;
        ui.PointerDown(0, c.down);
        ui.PointerMove(0, c.up);
        ui.PointerUp(0, c.up);
        EXPECT_EQ(clicks, c.clicks) << c.what;
    }
}

TEST_F(ButtonTest, InactiveOrDisabledButtonsAndHiddenCanvasesTakeNoPart) {
    button.SetEnabled(false);
    Tap({150, 140});
    EXPECT_EQ(clicks, 0);
    button.SetEnabled(true);

    button.Host().SetActive(false);
    // False means that nothing under the pointer took the press.
    EXPECT_FALSE(ui.PointerDown(0, {150, 140}));
    ui.PointerUp(0, {150, 140});
    EXPECT_EQ(clicks, 0);
    button.Host().SetActive(true);

    canvas.SetEnabled(false);
    Tap({150, 140});
    EXPECT_EQ(clicks, 0);
    canvas.SetEnabled(true);

    // Released after its object was switched off during the press: no click.
    ui.PointerDown(0, {150, 140});
    button.Host().SetActive(false);
    ui.PointerUp(0, {150, 140});
    button.Host().SetActive(true);
    EXPECT_EQ(clicks, 0);
    // The object is active again by now, so a press left over from before it was switched off
    // would show here.
    EXPECT_FALSE(button.IsPressed());
}

TEST_F(ButtonTest, TheTopmostWidgetTakesThePressAndANonInteractableOneStillBlocks) {
    // A later sibling lies on top.
    Button& cover = MakeButton("Cover", canvasObject, 150, 100, 200, 80);
    int coverClicks = 0;
    cover.OnClick.AddListener([&] { ++coverClicks; });
    // Cover spans x 150 to 350 and Play 100 to 300: x = 200 lies in both, x = 120 in Play alone.
    Tap({200, 140});
    EXPECT_EQ(coverClicks, 1);
    EXPECT_EQ(clicks, 0);
    Tap({120, 140});  // only the first button is there
    EXPECT_EQ(clicks, 1);

    // Not interactable: it never fires, and the button under it gets nothing either.
    cover.SetInteractable(false);
    Tap({200, 140});
    EXPECT_EQ(coverClicks, 1);
    EXPECT_EQ(clicks, 1);

    // An image that does not catch the pointer lets the press through.
    cover.Host().GetComponent<Image>()->RaycastTarget = false;
    Tap({200, 140});
    EXPECT_EQ(clicks, 2);
}

TEST_F(ButtonTest, ALabelOnTheButtonDoesNotStealTheClickAndCanvasesStackBySortOrder) {
    SceneObject& label = t.runtime.CreateObject("Label", &button.Host());
    // Stretched over the whole button, so a tap on the button is also a tap on the label.
    label.AddComponent<RectTransform>()->Stretch();
    label.AddComponent<Text>()->SetText("Play");
    Tap({150, 140});
    EXPECT_EQ(clicks, 1);

    // A label that catches the pointer passes the click up to the button.
    label.GetComponent<Text>()->RaycastTarget = true;
    Tap({150, 140});
    EXPECT_EQ(clicks, 2);

    // A canvas made later but sorted lower lies beneath.
    SceneObject& lower = MakeCanvas("Lower", -1);
    int lowerClicks = 0;
    // Fills the 1280 by 720 area, so the tap point lies on this button too and the sort order
    // decides.
    MakeButton("Under", lower, 0, 0, 1280, 720).OnClick.AddListener([&] { ++lowerClicks; });
    Tap({150, 140});
    EXPECT_EQ(clicks, 3);
    EXPECT_EQ(lowerClicks, 0);
    // A changed SortOrder counts from the next press, with nothing rebuilt.
    lower.GetComponent<Canvas>()->SortOrder = 5;
    Tap({150, 140});
    EXPECT_EQ(clicks, 3);
    EXPECT_EQ(lowerClicks, 1);
}

TEST_F(ButtonTest, TheTargetGraphicIsTintedByStateWithoutChangingItsColor) {
    Image& image = *button.Host().GetComponent<Image>();
    // Blue and alpha are 1, so multiplied by a tint they give the tint's own value: 1 x 0.5 for
    // the pressed blue, 1 x 0.25 for the disabled alpha.
    image.Color = Color(0.2f, 0.4f, 1.0f, 1.0f);
    button.PressedColor = Color(0.5f, 0.5f, 0.5f, 1.0f);
    button.DisabledColor = Color(1, 1, 1, 0.25f);
    ui.LayoutNow();
    EXPECT_EQ(image.DrawColor(), image.Color);

    ui.PointerDown(0, {150, 140});
    EXPECT_TRUE(button.IsPressed());
    ui.LayoutNow();
    EXPECT_FLOAT_EQ(image.DrawColor().b, 0.5f);
    // The tint goes into DrawColor only. Written into Color, it would be multiplied in again at
    // every press.
    EXPECT_EQ(image.Color, Color(0.2f, 0.4f, 1.0f, 1.0f));
    ui.PointerUp(0, {150, 140});
    EXPECT_FALSE(button.IsPressed());

    button.SetInteractable(false);
    ui.LayoutNow();
    EXPECT_FLOAT_EQ(image.DrawColor().a, 0.25f);
}

TEST_F(ButtonTest, EveryClickHandlerOnTheButtonObjectHearsTheClick) {
    // Like a click reporter placed next to the button; it sees clicks even on a disabled button
    // and decides itself.
    struct Reporter : Component, IPointerClickHandler {
        int heard = 0;
        void OnPointerClick(const PointerEventData&) override { ++heard; }
    };
    // Sits beside the button on the same object. Of the two taps, the second meets a disabled
    // button: the reporter hears both, the button counts one.
    auto* reporter = button.Host().AddComponent<Reporter>();
    Tap({150, 140});
    button.SetInteractable(false);
    Tap({150, 140});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(reporter->heard, 2);
}

TEST_F(ButtonTest, AThrowingListenerIsLoggedAndTheNextHandlersStillRun) {
    Testing::LogCapture log;
    struct Thrower : Component, IPointerClickHandler {
        void OnPointerClick(const PointerEventData&) override { throw InvalidOperationException("no click today"); }
    };
    // The thrower comes before the button among the object's components.
    SceneObject& o = t.runtime.CreateObject("Mixed", &canvasObject);
    PlaceTopLeft(o, 500, 500, 100, 100);
    o.AddComponent<Image>();
    // Must be added before the button; placed after it, the test could not show that a throw
    // leaves later handlers running.
    o.AddComponent<Thrower>();
    int mixed = 0;
    o.AddComponent<Button>()->OnClick.AddListener([&] { ++mixed; });
    // The centre of the new object, clear of the fixture's button.
    Tap({550, 550});
    EXPECT_EQ(mixed, 1);
    EXPECT_TRUE(log.Contains("no click today"));
}

TEST_F(ButtonTest, ClickFromCodeFollowsTheSameRules) {
    button.Click();
    EXPECT_EQ(clicks, 1);
    // Neither of the next two calls may count: the first meets a non-interactable button, the
    // second an interactable one on an inactive object.
    button.SetInteractable(false);
    button.Click();
    button.SetInteractable(true);
    button.Host().SetActive(false);
    button.Click();
    EXPECT_EQ(clicks, 1);
}

// ---- Listeners ----

class Listener : public Component {
public:
    int calls = 0;
    void Heard() { ++calls; }
};

TEST(UiEventTest, ListenersAreRemovedByTargetAndMethodByIdOrAllAtOnce) {
    Testing::TestRuntime t;
    auto* a = t.runtime.CreateObject("a").AddComponent<Listener>();
    UiEvent<> event;
    // The same target and method added twice are two subscriptions, so a single Invoke brings
    // `calls` to 2.
    event.AddListener(a, &Listener::Heard);
    event.AddListener(a, &Listener::Heard);
    int closure = 0;
    // A closure cannot be named again the way a target and method can, so the returned id is what
    // removes it.
    const auto id = event.AddListener([&] { ++closure; });
    event.Invoke();
    EXPECT_EQ(a->calls, 2);
    EXPECT_EQ(closure, 1);

    event.RemoveListener(a, &Listener::Heard);  // both subscriptions
    event.Invoke();
    EXPECT_EQ(a->calls, 2);
    EXPECT_EQ(closure, 2);
    event.RemoveListener(id);
    event.Invoke();
    EXPECT_EQ(closure, 2);
    EXPECT_EQ(event.ListenerCount(), 0u);

    event.AddListener([&] { ++closure; });
    event.AddListener(a, &Listener::Heard);
    // Clears both kinds at once, closures and target methods.
    event.RemoveAllListeners();
    event.Invoke();
    EXPECT_EQ(closure, 2);
    EXPECT_EQ(a->calls, 2);
}

TEST(UiEventTest, DestroyedTargetsAreSkippedAndChangesDuringAnInvocationApplyToTheNextOne) {
    Testing::TestRuntime t;
    auto* a = t.runtime.CreateObject("a").AddComponent<Listener>();
    auto* b = t.runtime.CreateObject("b").AddComponent<Listener>();
    UiEvent<int> event;
    int seen = 0;
    // Adds a listener and then removes them all, itself included, in the middle of an invocation.
    // Invoke(3) must still run the list it began with: `seen` becomes 3, not 303, and the taker
    // further down the list gets its 3.
    event.AddListener([&](int v) {
        seen += v;
        event.AddListener([&](int w) { seen += 100 * w; });
        event.RemoveAllListeners();
    });
    struct Taker : Component {
        int got = 0;
        void Take(int v) { got += v; }
    };
    auto* taker = t.runtime.CreateObject("taker").AddComponent<Taker>();
    event.AddListener(taker, &Taker::Take);
    event.Invoke(3);
    EXPECT_EQ(seen, 3);
    EXPECT_EQ(taker->got, 3);  // removed during the call, but this invocation had it
    // The list is empty now. Had the first listener survived, `seen` would be 4; had the added
    // one, 103.
    event.Invoke(1);
    EXPECT_EQ(seen, 3);

    UiEvent<> plain;
    plain.AddListener(a, &Listener::Heard);
    plain.AddListener(b, &Listener::Heard);
    // A frame is run so that the destruction is complete, and `a` is not touched after it. Its
    // subscription is skipped and no longer counted, while the one for `b` still runs.
    t.runtime.Destroy(a->Host());
    t.Frames(1);
    plain.Invoke();
    EXPECT_EQ(b->calls, 1);
    EXPECT_EQ(plain.ListenerCount(), 1u);
}

// ---- Calls written in layout files ----

class MenuProbe : public Component {
public:
    int opened = 0;
    bool lastState = false;
    std::string lastName;
    // One method for each argument form used below: none, bool and text.
    void Open() { ++opened; }
    void SetVisible(bool state) { lastState = state; }
    void Name(const std::string& name) { lastName = name; }
};
// Makes the methods reachable by class and method name given as text, which is how a
// PersistentCall names them. A name that is not registered, such as "Close" below, is logged and
// nothing is called.
THICKET_UI_ACTION(MenuProbe, Open)
THICKET_UI_ACTION(MenuProbe, SetVisible)
THICKET_UI_ACTION(MenuProbe, Name)

TEST_F(ButtonTest, CallsFromTheLayoutRunBeforeListenersAndBadOnesAreLogged) {
    SceneObject& panel = t.runtime.CreateObject("Panel");
    auto* probe = t.runtime.CreateObject("Menu").AddComponent<MenuProbe>();
    PersistentCall hide;
    hide.Target = Ref<SceneObject>(&panel);
    // The object itself is named in place of a component, so SetActive runs on the panel and not
    // on one of its parts.
    hide.Component = "SceneObject";
    hide.Method = "SetActive";
    hide.Argument = CallArgument::Bool;
    hide.Bool = false;
    PersistentCall open;
    open.Target = Ref<SceneObject>(&probe->Host());
    open.Component = "MenuProbe";
    open.Method = "Open";
    // The copies keep the target and component of `open`, so each sets only what differs.
    PersistentCall show = open;
    show.Method = "SetVisible";
    show.Argument = CallArgument::Bool;
    show.Bool = true;
    PersistentCall name = open;
    name.Method = "Name";
    name.Argument = CallArgument::String;
    // Text outside ASCII has to arrive unchanged.
    name.String = "Ира";
    button.OnClickCalls = {hide, open, show, name};
    bool openedBeforeListener = false;
    // Looks at the probe at the moment the listener runs: true only if the layout's Open had
    // already happened, exactly once.
    button.OnClick.AddListener([&] { openedBeforeListener = probe->opened == 1; });

    Tap({150, 140});
    EXPECT_FALSE(panel.ActiveSelf());
    EXPECT_EQ(probe->opened, 1);
    EXPECT_TRUE(probe->lastState);
    EXPECT_EQ(probe->lastName, "Ира");
    EXPECT_TRUE(openedBeforeListener);
    EXPECT_TRUE(UiActions::IsRegistered("MenuProbe", "Open"));
    EXPECT_FALSE(UiActions::IsRegistered("MenuProbe", "Close"));

    Testing::LogCapture log;
    // Four calls, each broken in one way: an argument that Open does not take, a method that is
    // not registered, no target, and a target without a MenuProbe.
    PersistentCall wrongArgument = open;
    wrongArgument.Argument = CallArgument::Int;
    PersistentCall unknown = open;
    unknown.Method = "Close";
    PersistentCall noTarget = open;
    noTarget.Target.Reset();
    PersistentCall wrongObject = open;
    wrongObject.Target = Ref<SceneObject>(&panel);
    button.OnClickCalls = {wrongArgument, unknown, noTarget, wrongObject};
    Tap({150, 140});
    // Still 1 from the first tap: none of the four got through.
    EXPECT_EQ(probe->opened, 1);
    EXPECT_TRUE(log.Contains("it takes no argument, the call gives an int"));
    EXPECT_TRUE(log.Contains("no such UI action"));
    EXPECT_TRUE(log.Contains("the target object is missing"));
    EXPECT_TRUE(log.Contains("has no MenuProbe"));
    // One for each tap, so failed layout calls do not keep the listeners from running.
    EXPECT_EQ(clicks, 2);
}

}  // namespace
