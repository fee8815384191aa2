// Menu windows: one open at a time under their manager, every window of the manager known from
// the start whether the file left it open or closed; and the pulsing marker.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UI/PingPongScale.h"
#include "UI/Window.h"
#include "UI/WindowManager.h"
#include "engine/ui/RectTransform.h"
#include "support/TestSupport.h"

using namespace Development;

namespace {

// Counts its enables and disables, to show that opening and closing reach a window's panels.
class WindowProbe : public Engine::Component {
public:
    int enables = 0, disables = 0;
    void OnEnable() override { ++enables; }
    void OnDisable() override { ++disables; }
};

}  // namespace

THICKET_COMPONENT(WindowProbe)

namespace {

// tests/data/Scenes/Windows.json: a manager with four windows, "Main" (the start window), "Shop"
// and "Settings" left open in the file, "Quests" left closed, and a window of no manager.
class WindowFixture : public ::testing::Test {
protected:
    WindowFixture() { Create(); }
    // Loads the scene afresh.
    void Create() {
        t.runtime.LoadScene("Windows");
        t.Frames(1);
        manager = t.runtime.FindObjectOfType<UI::WindowManager>();
        ASSERT_NE(manager, nullptr);
        windows.clear();
        for (const char* name : {"Main", "Shop", "Settings", "Quests"}) {
            Engine::SceneObject* o = nullptr;
            for (UI::Window* w : t.runtime.FindObjectsOfType<UI::Window>(true))
                if (w->Host().Name() == name) o = &w->Host();
            ASSERT_NE(o, nullptr) << name;
            windows.push_back(o->GetComponent<UI::Window>());
        }
        foreign = t.runtime.Find("OtherMenu")->GetComponent<UI::Window>();
    }
    UI::Window& W(const std::string& name) {
        for (UI::Window* w : windows)
            if (w->Host().Name() == name) return *w;
        throw std::runtime_error("no window " + name);
    }
    std::string Open() const {
        std::string s;
        for (UI::Window* w : windows)
            if (w->Host().ActiveSelf()) s += (s.empty() ? "" : ",") + w->Host().Name();
        return s.empty() ? "-" : s;
    }
    std::string Current() const { return manager->CurrentWindow() ? manager->CurrentWindow()->Host().Name() : "-"; }

    Testing::TestRuntime t;
    UI::WindowManager* manager = nullptr;
    std::vector<UI::Window*> windows;
    UI::Window* foreign = nullptr;
};

TEST_F(WindowFixture, AtStartEveryWindowOfTheManagerIsKnownAndOnlyTheStartWindowIsOpen) {
    ASSERT_EQ(manager->Windows().size(), 4u) << "open and closed windows alike, not another manager's";
    EXPECT_EQ(manager->Windows()[3].Get(), &W("Quests"));
    EXPECT_EQ(Open(), "Main");
    EXPECT_EQ(Current(), "Main");
    EXPECT_TRUE(foreign->Host().ActiveSelf());
}

TEST_F(WindowFixture, OperationsLeaveOneCurrentWindowAndTheExpectedOnesOpen) {
    struct Step {
        const char* window;  // "*" for SetWindowsState
        bool state;
        const char* current;
        const char* open;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"opening another closes the current one", {{"Shop", true, "Shop", "Shop"}}},
        {"closing the current one leaves none open", {{"Shop", true, "Shop", "Shop"}, {"Shop", false, "Shop", "-"}}},
        {"a window closed while another is current",
         {{"Settings", true, "Settings", "Settings"}, {"Quests", false, "Settings", "Settings"}}},
        {"opening the current one again keeps it open", {{"Main", true, "Main", "Main"}}},
        {"back to the start window from a window",
         {{"Settings", true, "Settings", "Settings"}, {"Main", true, "Main", "Main"}}},
        {"a window that was closed in the file opens like any", {{"Quests", true, "Quests", "Quests"}}},
        {"all opened in order: only the last stays", {{"*", true, "Quests", "Quests"}}},
        {"all closed", {{"*", false, "Main", "-"}}},
        {"a closed current window opened again", {{"Main", false, "Main", "-"}, {"Main", true, "Main", "Main"}}},
    };
    for (const Case& c : cases) {
        Create();  // a fresh menu for each case
        for (const Step& s : c.steps) {
            if (std::string(s.window) == "*") manager->SetWindowsState(s.state);
            else W(s.window).SetActive(s.state);
            EXPECT_EQ(Current(), s.current) << c.what << " after " << s.window << " " << s.state;
            EXPECT_EQ(Open(), s.open) << c.what << " after " << s.window << " " << s.state;
        }
    }
}

TEST_F(WindowFixture, OpeningAWindowDisablesTheClosedOnesComponentsAndEnablesItsOwn) {
    auto* shop = W("Shop").Host().GetComponent<WindowProbe>();
    ASSERT_NE(shop, nullptr);
    // Closed before its panels ever woke: a window that is not the start window never flashes.
    EXPECT_EQ(shop->enables, 0);
    W("Shop").SetActive(true);
    EXPECT_EQ(shop->enables, 1);
    W("Shop").SetActive(true);  // again: closed and opened, so its panels refresh
    EXPECT_EQ(shop->enables, 2);
    EXPECT_EQ(shop->disables, 1);
    W("Main").SetActive(true);
    EXPECT_EQ(shop->disables, 2);
}

TEST_F(WindowFixture, AWindowWithoutAManagerOpensNothing) {
    Testing::LogCapture log;
    foreign->SetActive(false);
    EXPECT_TRUE(foreign->Host().ActiveSelf());
    EXPECT_TRUE(log.Contains("WindowManager"));
    EXPECT_EQ(Open(), "Main");
}

TEST(PingPongScale, KeepsItsSizeForTheDelayThenJumpsToFullAndShrinksToNothingEverySecond) {
    Testing::TestRuntime t;
    Engine::SceneObject& marker = t.runtime.CreateObject("Marker");
    marker.SetActive(false);
    auto* rect = marker.AddComponent<Engine::RectTransform>();
    rect->SizeDelta = {12, 12};
    auto* pulse = marker.AddComponent<UI::PingPongScale>();
    pulse->startDelay = 1;
    pulse->IncreaseValue = 40;
    marker.SetActive(true);
    const float dt = 1.0f / 60.0f;
    // The wait of 1 s ends after about 60 frames of 1/60 s; the size is left alone until then.
    int frames = 0;
    while (!pulse->Started() && frames < 120) {
        t.Frames(1);
        ++frames;
        if (!pulse->Started()) {
            EXPECT_EQ(rect->SizeDelta.x, 12.0f) << "untouched during the delay, frame " << frames;
        }
    }
    EXPECT_NEAR(frames, 60, 1);
    t.Frames(1);
    EXPECT_EQ(rect->SizeDelta.x, 0.0f) << "the first frame shows nothing";
    EXPECT_EQ(rect->SizeDelta.y, 0.0f);
    struct Sample {
        int frames;  // more frames
        float size;
    };
    const Sample samples[] = {{1, 40 * (1 - dt)}, {29, 40 * (1 - 30 * dt)}, {29, 40 * dt}};
    for (const Sample& s : samples) {
        t.Frames(s.frames);
        EXPECT_NEAR(rect->SizeDelta.x, s.size, 0.05f) << "after " << s.frames << " more frames";
        EXPECT_EQ(rect->SizeDelta.x, rect->SizeDelta.y);
    }
    // Down to nothing at the end of the second, then full again (the last step's exact frame
    // depends on how the sixtieths add up).
    int toFull = 0;
    while (rect->SizeDelta.x < 30.0f && toFull < 4) {
        t.Frames(1);
        ++toFull;
    }
    EXPECT_LE(toFull, 3);
    EXPECT_NEAR(rect->SizeDelta.x, 40 * (1 - dt), 0.05f);
    // Never above the largest size over a few pulses.
    float largest = 0;
    for (int i = 0; i < 200; ++i) {
        t.Frames(1);
        largest = std::max(largest, rect->SizeDelta.x);
    }
    EXPECT_LE(largest, 40.0f);
    EXPECT_GT(largest, 39.0f);
}

}  // namespace
