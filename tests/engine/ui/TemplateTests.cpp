// Layouts are templates: loaded from a data file, cloned with their handles remapped.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Exceptions.h"
#include "engine/core/Runtime.h"
#include "engine/data/TreeBuilder.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "support/TestSupport.h"

using namespace Engine;

namespace {

const std::filesystem::path LayoutFile = std::filesystem::path(THICKET_TEST_DATA_DIR) / "ui" / "Menu.json";

TEST(UiTemplateTest, AClonedLayoutWorksWithItsOwnPartsOnly) {
    Testing::TestRuntime t;
    UiSystem& ui = t.runtime.AddSystem<UiSystem>(t.runtime);
    const auto layout = TreeBuilder::LoadTemplate(t.runtime, LayoutFile);
    ASSERT_TRUE(layout);
    SceneObject& first = t.runtime.Instantiate(*layout);
    SceneObject& second = t.runtime.Instantiate(*layout);
    second.SetActive(false);
    t.Frames(1);

    // The label and its Cyrillic glyphs are drawn.
    EXPECT_EQ(ui.LastFrame().Glyphs, 11 + 5 /* Игрок */);

    // Handles point into the clone they belong to.
    auto* slider = first.FindChild("LevelSlider")->GetComponent<Slider>();
    EXPECT_EQ(slider->FillRect.Get(), first.FindChild("LevelSlider/Fill")->GetComponent<RectTransform>());
    EXPECT_EQ(slider->Value(), 100);
    EXPECT_EQ(slider->MaxValue(), 250);
    auto* field = first.FindChild("Nickname")->GetComponent<InputField>();
    EXPECT_EQ(field->TextComponent.Get(), first.FindChild("Nickname/Text")->GetComponent<Text>());
    EXPECT_EQ(field->CharacterLimit(), 12);
    EXPECT_EQ(field->TextComponent->GetText(), "Игрок");
    auto* stick = first.FindChild("MoveStick")->GetComponent<Joystick>();
    EXPECT_EQ(stick->Handle.Get(), first.FindChild("MoveStick/Background/Handle")->GetComponent<RectTransform>());

    // The slider's fill follows its value: 100 of 250 of a 400-wide bar.
    EXPECT_FLOAT_EQ(first.FindChild("LevelSlider/Fill")->GetComponent<RectTransform>()->ScreenRect().width, 160);

    // The button's call from the file opens this clone's settings panel, not the other one's.
    SceneObject* settings = first.FindChild("Settings");
    EXPECT_FALSE(settings->ActiveSelf());
    ui.PointerDown(0, {640, 360});
    ui.PointerUp(0, {640, 360});
    EXPECT_TRUE(settings->ActiveSelf());
    EXPECT_FALSE(second.FindChild("Settings")->ActiveSelf());

    // The stick of the layout answers the mouse: a push of 45 pixels of its 100-pixel radius.
    settings->SetActive(false);
    ui.PointerDown(0, {245, 520});
    EXPECT_NEAR(stick->Horizontal(), 0.45f, 1e-4f);
    ui.PointerUp(0, {245, 520});
}

TEST(UiTemplateTest, ABadLayoutNamesTheFileTheObjectAndTheField) {
    Testing::TestRuntime t;
    Testing::TempDir dir;
    struct Case {
        const char* json;
        const char* mentions;
    };
    const Case cases[] = {
        {R"({"name": "C", "components": [{"type": "Text", "Alignment": "Diagonal"}]})", "Alignment"},
        {R"({"name": "C", "components": [{"type": "Button", "Interactible": true}]})", "Interactible"},
        {R"({"name": "C", "components": [{"type": "Image", "Color": "#12"}]})", "Color"},
        {R"({"name": "C", "components": [{"type": "Slider", "FillRect": "Nowhere"}]})", "FillRect"},
    };
    for (const Case& c : cases) {
        const auto file = dir.Path() / "Bad.json";
        std::ofstream(file) << c.json;
        try {
            TreeBuilder::LoadTemplate(t.runtime, file);
            ADD_FAILURE() << c.json;
        } catch (const DataError& e) {
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("Bad.json"), std::string::npos) << e.what();
        }
    }
}

}  // namespace

namespace {

// The project's own stick: cloned from "UI\Joystick" into a canvas, it answers a finger at once.
TEST(UiTemplateTest, TheProjectStickTemplateWorksWhereverItIsCloned) {
    Testing::TestRuntime t{THICKET_SOURCE_DATA_DIR};
    UiSystem& ui = t.runtime.AddSystem<UiSystem>(t.runtime);
    SceneObject& canvas = t.runtime.CreateObject("Canvas");
    canvas.AddComponent<RectTransform>();
    canvas.AddComponent<Canvas>();
    SceneObject* stickTemplate = t.runtime.Resources().LoadTemplate("UI\\Joystick");
    ASSERT_NE(stickTemplate, nullptr);
    SceneObject& left = t.runtime.Instantiate(*stickTemplate, &canvas);
    SceneObject& right = t.runtime.Instantiate(*stickTemplate, &canvas);
    // The second one mirrored to the bottom-right corner, as a rotation stick.
    auto* rightRect = right.GetComponent<RectTransform>();
    rightRect->AnchorMin = rightRect->AnchorMax = {1, 0};
    rightRect->AnchoredPosition = {-220, 220};
    ui.LayoutNow();

    auto* move = left.GetComponent<Joystick>();
    auto* aim = right.GetComponent<Joystick>();
    EXPECT_EQ(move->Background.Get(), left.FindChild("Background")->GetComponent<RectTransform>());
    // Background 220 wide: a radius of 110 pixels around (220, 500).
    ui.PointerDown(0, {220 + 55, 500});
    ui.PointerDown(1, {1280 - 220, 500 - 110});
    EXPECT_NEAR(move->Horizontal(), 0.5f, 1e-4f);
    EXPECT_NEAR(aim->Vertical(), 1.0f, 1e-4f);
    EXPECT_EQ(aim->Horizontal(), 0.0f);
    int taps = 0;
    aim->OnTap.AddListener([&] { ++taps; });
    ui.PointerUp(1, {1280 - 220, 500 - 110});
    ui.PointerDown(1, {1280 - 220, 500});
    ui.PointerUp(1, {1280 - 220, 500});
    EXPECT_EQ(taps, 1);
    ui.PointerUp(0, {220 + 55, 500});
}

}  // namespace
