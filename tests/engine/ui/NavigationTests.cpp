// The keyboard and the gamepad on a desktop: the focus among the buttons of the panel in front,
// moving it, pressing and going back, covers that take the keys away, and the mouse's highlight.
// Driven through the input system with the device events a window would send.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "UiTestSupport.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/NavigationScope.h"
#include "engine/ui/Slider.h"

using namespace Engine;
using namespace UiTest;

namespace {

InputEvent Named(InputEventType type, const char* name, bool repeat = false) {
    InputEvent e;
    e.type = type;
    std::strncpy(e.name, name, sizeof e.name - 1);
    e.repeat = repeat;
    return e;
}

class NavigationTest : public UiFixture {
protected:
    // The project's own bindings: Space fires, Escape is "Menu", the gamepad's A is "Tap".
    NavigationTest() : input(t.runtime.AddSystem<InputSystem>(t.runtime)) {
        input.LoadBindings(std::filesystem::path(THICKET_SOURCE_DATA_DIR) / "ProjectSettings" / "Input.json");
    }
    InputSystem& input;

    void Press(const char* key, bool repeat = false) {
        input.HandleEvent(Named(InputEventType::KeyDown, key, repeat));
        if (!repeat) input.HandleEvent(Named(InputEventType::KeyUp, key));
    }
    void Pad(const char* button) {
        input.HandleEvent(Named(InputEventType::GamepadButtonDown, button));
        input.HandleEvent(Named(InputEventType::GamepadButtonUp, button));
    }
    std::string Focused() {
        ui.RefreshFocus();
        SceneObject* f = ui.FocusedWidget();
        return f ? f->Name() : "(none)";
    }
    // Counts the clicks of a button by its name.
    void Count(Button& b, std::string& log) {
        b.OnClick.AddListener([&log, &b] { log += b.Host().Name() + ";"; });
    }
    void LayOut() { ui.LayoutNow(); }
};

// Four buttons in a square and one far below the left column:
//   A B
//   C D
//   E
class GridTest : public NavigationTest {
protected:
    Button& a = MakeButton("A", canvasObject, 100, 100, 200, 80);
    Button& b = MakeButton("B", canvasObject, 400, 100, 200, 80);
    Button& c = MakeButton("C", canvasObject, 100, 250, 200, 80);
    Button& d = MakeButton("D", canvasObject, 400, 250, 200, 80);
    Button& e = MakeButton("E", canvasObject, 130, 500, 200, 80);
    std::string clicks;
    void SetUp() override {
        for (Button* button : {&a, &b, &c, &d, &e}) Count(*button, clicks);
        LayOut();
    }
};

TEST_F(GridTest, TheFocusStartsOnTheFirstButtonAndTheArrowsMoveItToTheNearestOneThatWay) {
    EXPECT_EQ(Focused(), "A");
    struct Case {
        const char* from;
        const char* key;
        const char* to;
    };
    const Case cases[] = {
        {"A", "Right", "B"}, {"A", "Down", "C"},  {"A", "Left", "A"},  {"A", "Up", "A"},  // nothing there: it stays
        {"B", "Left", "A"},  {"B", "Down", "D"},  {"D", "Up", "B"},    {"D", "Left", "C"},
        {"C", "Down", "E"},  {"D", "Down", "E"},  {"E", "Up", "C"},    {"E", "Right", "D"},
    };
    for (const Case& k : cases) {
        ASSERT_TRUE(ui.SetFocusedWidget(t.runtime.Find(k.from))) << k.from;
        Press(k.key);
        EXPECT_EQ(Focused(), k.to) << "from " << k.from << " " << k.key;
    }
    // The gamepad's d-pad moves it the same way; a held arrow repeats.
    ui.SetFocusedWidget(&a.Host());
    Pad("dpright");
    EXPECT_EQ(Focused(), "B");
    input.HandleEvent(Named(InputEventType::KeyDown, "Down"));
    EXPECT_EQ(Focused(), "D");
    Press("Down", true);
    input.HandleEvent(Named(InputEventType::KeyUp, "Down"));
    EXPECT_EQ(Focused(), "E");
    EXPECT_EQ(clicks, "") << "moving presses nothing";
}

TEST_F(GridTest, TabGoesRoundInTheHierarchysOrderAndShiftTabBack) {
    std::string seen = Focused();
    for (int i = 0; i < 5; ++i) {
        Press("Tab");
        seen += Focused();
    }
    EXPECT_EQ(seen, "ABCDEA");
    input.HandleEvent(Named(InputEventType::KeyDown, "Left Shift"));
    Press("Tab");
    EXPECT_EQ(Focused(), "E");
    Press("Tab");
    EXPECT_EQ(Focused(), "D");
}

TEST_F(GridTest, EnterAndTheGamepadsAPressTheFocusedButtonSpaceDoesNot) {
    Press("Right");
    Press("Return");
    EXPECT_EQ(clicks, "B;");
    Press("Keypad Enter");
    EXPECT_EQ(clicks, "B;B;");
    // Space fires in a match: it presses no button and still holds "Fire".
    input.HandleEvent(Named(InputEventType::KeyDown, "Space"));
    EXPECT_EQ(clicks, "B;B;");
    EXPECT_TRUE(input.GetButton("Fire"));
    input.HandleEvent(Named(InputEventType::KeyUp, "Space"));
    // A pressed the button; its hold is not also the game's "Tap".
    input.HandleEvent(Named(InputEventType::GamepadButtonDown, "a"));
    EXPECT_EQ(clicks, "B;B;B;");
    EXPECT_FALSE(input.GetButton("Tap"));
    input.HandleEvent(Named(InputEventType::GamepadButtonUp, "a"));
    // Enter held down does not repeat the press.
    input.HandleEvent(Named(InputEventType::KeyDown, "Return"));
    input.HandleEvent(Named(InputEventType::KeyDown, "Return", true));
    input.HandleEvent(Named(InputEventType::KeyUp, "Return"));
    EXPECT_EQ(clicks, "B;B;B;B;");
}

TEST_F(GridTest, ButtonsThatCannotBePressedOrAreNotShownNeverTakeTheFocus) {
    a.SetInteractable(false);
    b.Host().SetActive(false);
    c.SetEnabled(false);
    d.Navigable = false;
    LayOut();
    EXPECT_EQ(Focused(), "E");
    Press("Up");
    Press("Tab");
    EXPECT_EQ(Focused(), "E");
    Press("Return");
    EXPECT_EQ(clicks, "E;");
    // The focused button turning non-interactable loses the focus (and Enter presses nothing).
    e.SetInteractable(false);
    a.SetInteractable(true);
    EXPECT_EQ(Focused(), "A");
}

TEST_F(GridTest, TheMouseHighlightsTheButtonUnderItAndAClickMovesTheFocusThere) {
    input.HandleEvent([] {
        InputEvent m;
        m.type = InputEventType::MouseMove;
        m.x = 450;
        m.y = 280;
        return m;
    }());
    t.Frames(1);  // a drawn frame brings the highlight up to date
    EXPECT_EQ(ui.HoveredButton(), &d);
    EXPECT_TRUE(d.IsHighlighted());
    EXPECT_EQ(d.CurrentTint(), d.HighlightedColor);
    EXPECT_EQ(a.CurrentTint(), a.NormalColor) << "the focus alone does not tint";
    Tap({450, 280});
    EXPECT_EQ(clicks, "D;");
    EXPECT_EQ(Focused(), "D");
    ui.PointerMove(0, {900, 650});
    t.Frames(1);
    EXPECT_EQ(ui.HoveredButton(), nullptr);
    EXPECT_EQ(d.CurrentTint(), d.NormalColor);
}

// A menu canvas with two windows, each a scope; a settings window over the start window.
class ScopeTest : public NavigationTest {
protected:
    SceneObject& start = t.runtime.CreateObject("Start", &canvasObject);
    SceneObject& settings = t.runtime.CreateObject("Settings", &canvasObject);
    Button& play = MakeButton("Play", start, 100, 100, 200, 80);
    Button& options = MakeButton("Options", start, 100, 300, 200, 80);
    Button& sound = MakeButton("Sound", settings, 500, 100, 200, 80);
    Button& back = MakeButton("Back", settings, 500, 300, 200, 80);
    NavigationScope& startScope = *start.AddComponent<NavigationScope>();
    NavigationScope& settingsScope = *settings.AddComponent<NavigationScope>();
    std::string clicks;
    void SetUp() override {
        for (Button* button : {&play, &options, &sound, &back}) Count(*button, clicks);
        startScope.DefaultButton = Ref<Button>(&options);
        settingsScope.DefaultButton = Ref<Button>(&sound);
        settingsScope.BackButton = Ref<Button>(&back);
        // The settings window's back button closes it, as a window's would.
        back.OnClick.AddListener([this] { settings.SetActive(false); });
        settings.SetActive(false);
        LayOut();
    }
};

TEST_F(ScopeTest, ThePanelInFrontHasTheFocusFromItsDefaultButtonAndEscapeIsItsBack) {
    EXPECT_EQ(Focused(), "Options");
    EXPECT_EQ(ui.FrontScope(), &startScope);
    settings.SetActive(true);
    EXPECT_EQ(Focused(), "Sound");
    EXPECT_EQ(ui.FrontScope(), &settingsScope);
    // The start window's buttons are out of reach while the settings window is in front.
    Press("Left");
    Press("Tab");
    Press("Tab");
    EXPECT_EQ(Focused(), "Sound");
    Press("Escape");
    EXPECT_EQ(clicks, "Back;");
    EXPECT_FALSE(settings.ActiveSelf());
    EXPECT_FALSE(input.GetButton("Menu")) << "the back action took the Escape";
    // Back in the start window, on the button it had last.
    EXPECT_EQ(Focused(), "Options");
    // The gamepad's B goes back too.
    settings.SetActive(true);
    Pad("b");
    EXPECT_FALSE(settings.ActiveSelf());
    EXPECT_EQ(clicks, "Back;Back;");
}

TEST_F(ScopeTest, APanelWithoutABackButtonRunsItsOwnBackOrLeavesEscapeToTheGame) {
    // The start window has no back: Escape is the game's menu key there.
    input.HandleEvent(Named(InputEventType::KeyDown, "Escape"));
    EXPECT_TRUE(input.GetButton("Menu"));
    input.HandleEvent(Named(InputEventType::KeyUp, "Escape"));
    EXPECT_EQ(clicks, "");
    int backs = 0;
    startScope.OnBack.AddListener([&backs] { ++backs; });
    input.HandleEvent(Named(InputEventType::KeyDown, "Escape"));
    EXPECT_EQ(backs, 1);
    EXPECT_FALSE(input.GetButton("Menu")) << "a back that ran took the key";
    input.HandleEvent(Named(InputEventType::KeyUp, "Escape"));
    EXPECT_EQ(clicks, "");
    // A back button that cannot be pressed now falls back to OnBack.
    settings.SetActive(true);
    back.SetInteractable(false);
    int settingsBacks = 0;
    settingsScope.OnBack.AddListener([&settingsBacks] { ++settingsBacks; });
    Press("Escape");
    EXPECT_EQ(settingsBacks, 1);
    EXPECT_EQ(clicks, "");
}

TEST_F(ScopeTest, WithNothingInFrontEscapeStaysTheGamesMenuKey) {
    startScope.SetEnabled(false);
    input.HandleEvent(Named(InputEventType::KeyDown, "Escape"));
    EXPECT_TRUE(input.GetButton("Menu"));
    input.HandleEvent(Named(InputEventType::KeyUp, "Escape"));
    // The buttons can still be reached.
    EXPECT_EQ(Focused(), "Play");
}

TEST_F(ScopeTest, AFullScreenCoverTakesTheKeysFromEverythingBeneathIt) {
    // The loading overlay: a canvas above with one full-screen image that catches the pointer.
    SceneObject& overlayCanvas = MakeCanvas("Loading", 100);
    SceneObject& cover = t.runtime.CreateObject("Cover", &overlayCanvas);
    cover.AddComponent<RectTransform>()->Stretch();
    cover.AddComponent<Image>()->RaycastTarget = true;
    LayOut();
    EXPECT_EQ(Focused(), "(none)");
    EXPECT_EQ(ui.FrontScope(), nullptr);
    for (const char* key : {"Down", "Tab", "Return", "Escape"}) Press(key);
    Pad("a");
    EXPECT_EQ(clicks, "");
    input.HandleEvent(Named(InputEventType::KeyDown, "Escape"));
    EXPECT_FALSE(input.GetButton("Menu")) << "nothing reaches the game under the cover either";
    input.HandleEvent(Named(InputEventType::KeyUp, "Escape"));

    // A cover that lets the pointer through (a decoration) takes nothing.
    cover.GetComponent<Image>()->RaycastTarget = false;
    EXPECT_EQ(Focused(), "Options");
    cover.GetComponent<Image>()->RaycastTarget = true;
    // Hidden again: the keys are back where they were.
    overlayCanvas.SetActive(false);
    Press("Return");
    EXPECT_EQ(clicks, "Options;");
}

TEST_F(ScopeTest, ACanvasWithoutKeyboardNavigationIsPassedOver) {
    // A HUD above with a button of its own, played over with the arrows.
    SceneObject& hud = MakeCanvas("Hud", 50);
    Button& pause = MakeButton("Pause", hud, 1100, 20, 80, 80);
    Count(pause, clicks);
    LayOut();
    EXPECT_EQ(Focused(), "Options") << "a scope takes the keys from buttons drawn above it";
    startScope.SetEnabled(false);
    EXPECT_EQ(Focused(), "Pause") << "else the topmost canvas with a button has them";
    hud.GetComponent<Canvas>()->KeyboardNavigation = false;
    EXPECT_EQ(Focused(), "Play");
    Press("Return");
    EXPECT_EQ(clicks, "Play;");
}

TEST_F(NavigationTest, AFocusedSliderTakesTheArrowsAlongItsAxisInTenthsAndPassesTheOthers) {
    SceneObject& volume = Panel("Volume", canvasObject, 100, 100, 300, 40);
    Slider& slider = *volume.AddComponent<Slider>();
    slider.SetValue(0.5f);
    Button& below = MakeButton("Below", canvasObject, 100, 200, 300, 80);
    (void)below;
    LayOut();
    EXPECT_EQ(Focused(), "Volume");
    Press("Right");
    Press("Right");
    EXPECT_NEAR(slider.Value(), 0.7f, 1e-5f);
    for (int i = 0; i < 12; ++i) Press("Left");
    EXPECT_EQ(slider.Value(), 0.0f) << "held at its end";
    Press("Down");
    EXPECT_EQ(Focused(), "Below");
    Press("Up");
    EXPECT_EQ(Focused(), "Volume");
    // Whole numbers step by at least one.
    slider.WholeNumbers = true;
    slider.SetMaxValue(4);
    Press("Right");
    EXPECT_EQ(slider.Value(), 1.0f);
    // A slider that cannot be moved is not focused.
    slider.Interactable = false;
    EXPECT_EQ(Focused(), "Below");
}

TEST_F(NavigationTest, NavigateSaysWhetherTheCommandDidSomething) {
    Button& one = MakeButton("One", canvasObject, 100, 100, 200, 80);
    Button& two = MakeButton("Two", canvasObject, 100, 300, 200, 80);
    (void)two;
    std::string clicks;
    Count(one, clicks);
    LayOut();
    EXPECT_EQ(ui.Navigate(UiNavigation::Down), true);
    EXPECT_EQ(Focused(), "Two");
    EXPECT_FALSE(ui.Navigate(UiNavigation::Down)) << "nothing further down";
    EXPECT_TRUE(ui.Navigate(UiNavigation::Up));
    EXPECT_TRUE(ui.Navigate(UiNavigation::Submit));
    EXPECT_EQ(clicks, "One;");
    EXPECT_FALSE(ui.Navigate(UiNavigation::Cancel)) << "no panel, no back";
}

}  // namespace
