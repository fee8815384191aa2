// The click report of a button: one OnButtonClicked with the button and its type for every click
// that counts, whichever way it came, and none for a button that cannot be pressed.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Events/EventManager.h"
#include "UI/ButtonClickEvent.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "support/TestSupport.h"

using namespace Development;
using Events::EventManager;

namespace {

// Sends clicks to buttons by pointer, by code and by keyboard, and checks what reaches the global
// click event. The fixture's listener appends each report to heard, so a test makes its buttons,
// triggers them and then reads that vector. LayoutNow has to run before pointer input, because a
// press is matched against the buttons' rectangles.
Engine::InputEvent Key(Engine::InputEventType type, const char* name) {
    Engine::InputEvent e;
    e.type = type;
    // Copies at most one byte less than the array holds, so a longer name is cut short.
    std::strncpy(e.name, name, sizeof e.name - 1);
    return e;
}

struct Heard {
    Engine::Button* button;
    UI::ButtonType type;
};

class ButtonClickTest : public ::testing::Test {
protected:
    // The event is static and outlives the fixture. The destructor takes the listener off again,
    // or a later click would push into a vector that is gone.
    ButtonClickTest() { EventManager::OnButtonClicked.AddListener(listener); }
    ~ButtonClickTest() override { EventManager::OnButtonClicked.RemoveListener(listener); }

    Engine::Button& MakeButton(const char* name, float x, UI::ButtonType type) {
        Engine::SceneObject& o = t.runtime.CreateObject(name, &canvas);
        // With x = 100 the button spans 100 to 300 across and 100 to 180 down from the top-left
        // corner, so a pointer at (150, 140) hits it.
        o.AddComponent<Engine::RectTransform>()->Place({0, 1}, {x, -100}, {200, 80}, {0, 1});
        o.AddComponent<Engine::Image>();
        auto* b = o.AddComponent<Engine::Button>();
        o.AddComponent<UI::ButtonClickEvent>()->ButtonType = type;
        return *b;
    }
    void Enter() {
        input.HandleEvent(Key(Engine::InputEventType::KeyDown, "Return"));
        input.HandleEvent(Key(Engine::InputEventType::KeyUp, "Return"));
    }

    // Declared first, since the systems and the canvas below are created inside it.
    Testing::TestRuntime t;
    Engine::UiSystem& ui = t.runtime.AddSystem<Engine::UiSystem>(t.runtime);
    Engine::InputSystem& input = t.runtime.AddSystem<Engine::InputSystem>(t.runtime, Engine::InputBindings{});
    Engine::SceneObject& canvas = [this]() -> Engine::SceneObject& {
        Engine::SceneObject& o = t.runtime.CreateObject("Canvas");
        o.AddComponent<Engine::RectTransform>();
        o.AddComponent<Engine::Canvas>();
        return o;
    }();
    std::vector<Heard> heard;
    Events::ClickButtonEvent::Callback listener{[this](Engine::Button* b, UI::ButtonType type) { heard.push_back({b, type}); }};
};

TEST_F(ButtonClickTest, EveryClickThatCountsIsReportedOnceWithItsTypeByMouseCodeAndKeyboard) {
    Engine::Button& simple = MakeButton("Play", 100, UI::ButtonType::Simple);
    Engine::Button& toggle = MakeButton("Sound", 400, UI::ButtonType::Switch);
    ui.LayoutNow();

    ui.PointerDown(0, {150, 140});
    ui.PointerUp(0, {150, 140});
    toggle.Click();
    // Return acts on the focused widget, so Sound needs the focus before the key arrives.
    ASSERT_TRUE(ui.SetFocusedWidget(&toggle.Host()));
    Enter();
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0].button, &simple);
    EXPECT_EQ(heard[0].type, UI::ButtonType::Simple);
    for (size_t i : {1u, 2u}) {
        EXPECT_EQ(heard[i].button, &toggle);
        EXPECT_EQ(heard[i].type, UI::ButtonType::Switch);
    }

    // A press that slides off the button is no click, and no report.
    heard.clear();
    ui.PointerDown(0, {150, 140});
    ui.PointerUp(0, {900, 600});
    EXPECT_TRUE(heard.empty());
}

TEST_F(ButtonClickTest, AButtonThatCannotBePressedReportsNothing) {
    Engine::Button& button = MakeButton("Locked", 100, UI::ButtonType::Simple);
    button.SetInteractable(false);
    ui.LayoutNow();
    ui.PointerDown(0, {150, 140});
    ui.PointerUp(0, {150, 140});
    button.Click();
    Enter();
    // The host is switched off before the button becomes interactable again, so it is never
    // pressable in between.
    button.Host().SetActive(false);
    button.SetInteractable(true);
    button.Click();
    EXPECT_TRUE(heard.empty());
}

}  // namespace
