// The overlay parts of the game's own data: every character template carries one panel above it
// and one ring under it, wired to itself; the killfeed's line template is complete; the small
// match world of the tests uses the very same layouts.
#include <fstream>
#include <sstream>
#include <string>

#include "Character/Character.h"
#include "ContentFixture.h"
#include "UI/CanvasAboveCharacter.h"
#include "UI/CircleUnderCharacter.h"
#include "UI/Killfeed.h"
#include "UI/KillfeedLine.h"
#include "engine/render/GroundProjector.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

using namespace Development;

namespace {

// Two kinds of check sit here. The fixture tests look up templates in the loaded resources and
// read them as they are, without instantiating them or running a frame, so what they check is the
// wiring the data gives. They start from a root template and follow its components, child paths
// and references. The last test takes no fixture and compares layout files on disk.
class OverlayContentTest : public Testing::ContentWorld {};

// Binary mode keeps line endings as stored, so two files compare byte for byte. A file that cannot
// be opened gives an empty string rather than an error, so the caller has to rule that out itself.
std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(OverlayContentTest, EveryCharacterCarriesItsOwnPanelAndRing) {
    const auto characters = t.runtime.Resources().LoadAllTemplates("Characters");
    // The count is exact: adding or removing a character template means changing this number too.
    // It also keeps the loop below from passing over an empty list.
    ASSERT_EQ(characters.size(), 8u);
    for (Engine::SceneObject* root : characters) {
        const std::string name = root->Name();
        auto* character = root->GetComponent<Character::Character>();
        ASSERT_NE(character, nullptr) << name;
        const auto panels = root->GetComponentsInChildren<UI::CanvasAboveCharacter>(true);
        ASSERT_EQ(panels.size(), 1u) << name;
        const UI::CanvasAboveCharacter& panel = *panels.front();
        // Compares pointers, so a panel wired to the character of another template fails even
        // though its reference is set.
        EXPECT_EQ(panel.Character.Get(), character) << name;
        const auto* canvas = panel.Host().GetComponent<Engine::Canvas>();
        ASSERT_NE(canvas, nullptr) << name;
        EXPECT_EQ(canvas->Mode, Engine::RenderMode::WorldSpace) << name;
        EXPECT_TRUE(panel.BackHealthbarImage && panel.HealthIcon && panel.HideIcon && panel.AmmoBar) << name;
        EXPECT_FALSE(panel.HideIcon->Enabled()) << name << ": hidden until the player hides";
        EXPECT_GT(panel.HealthbarChangeSpeed, 0.0f) << name;
        EXPECT_GT(panel.Offset.y, 1.9f) << name << ": above the head";
        // Nothing of the panel takes the pointer away from aiming.
        for (const auto* image : panel.Host().GetComponentsInChildren<Engine::Image>(true))
            EXPECT_FALSE(image->RaycastTarget) << name << " " << image->Host().Path();
        // Both bars are found by their path below the panel, so renaming or moving one of these
        // nodes in the layout fails here.
        for (const char* part : {"Health/Bar", "Health/RedBar"}) {
            const Engine::SceneObject* bar = panel.Host().FindChild(part);
            ASSERT_NE(bar, nullptr) << name << " " << part;
            const auto* slider = bar->GetComponent<Engine::Slider>();
            ASSERT_TRUE(slider && slider->FillRect) << name << " " << part;
            EXPECT_FALSE(slider->Interactable);
        }
        for (const char* label : {"Health/Number", "Nickname"}) {
            const auto* text = panel.Host().FindChild(label)->GetComponent<Engine::Text>();
            ASSERT_NE(text, nullptr) << name << " " << label;
            EXPECT_GT(text->OutlineColor.a, 0.5f) << name << " " << label << ": readable over the arena";
        }
        const auto rings = root->GetComponentsInChildren<UI::CircleUnderCharacter>(true);
        ASSERT_EQ(rings.size(), 1u) << name;
        EXPECT_EQ(rings.front()->Character.Get(), character) << name;
        const auto* projector = rings.front()->Host().GetComponent<Engine::GroundProjector>();
        ASSERT_NE(projector, nullptr) << name;
        // The colour the ring's material has in the template is set against the enemy colour
        // stored on the same ring, so changing either one can make them clash.
        EXPECT_NE(projector->Material.Color, rings.front()->EnemyColor.Color) << name << ": the player's ring is not an enemy's";
    }
}

TEST_F(OverlayContentTest, TheKillfeedKeepsItsLinesApartFromItselfAndItsLineIsComplete) {
    const Engine::SceneObject& feedTemplate = t.runtime.Resources().RequireTemplate("UI\\Killfeed");
    const auto* feed = feedTemplate.GetComponent<UI::Killfeed>();
    ASSERT_NE(feed, nullptr);
    ASSERT_NE(feed->Content(), nullptr);
    EXPECT_NE(feed->Content(), &feed->Host()) << "hiding the lines must not stop the feed";
    EXPECT_GT(feed->RemoveFragTime, 0.0f);
    ASSERT_TRUE(feed->KillfeedLinePrefab);
    // Goes through the feed's own reference, so the line checked is the one this feed is wired to
    // and not one looked up by name.
    const auto* line = feed->KillfeedLinePrefab->GetComponent<UI::KillfeedLine>();
    ASSERT_TRUE(line && line->KillerName && line->VictimName);
    // Two set references could still point at one label, which would leave a single text for both
    // names.
    EXPECT_NE(line->KillerName.Get(), line->VictimName.Get());
}

TEST(OverlayTestDataTest, TheTestMatchWorldUsesTheGamesOwnLayouts) {
    for (const char* file : {"CanvasAboveCharacter.json", "CircleUnderCharacter.json", "Killfeed.json", "KillfeedLine.json"}) {
        const std::string real = FileText(std::string(THICKET_SOURCE_DATA_DIR) + "/Resources/UI/" + file);
        // Without this stop, two unreadable files would both read as empty and count as equal.
        ASSERT_FALSE(real.empty()) << file;
        EXPECT_EQ(FileText(std::string(THICKET_TEST_DATA_DIR) + "/match/Resources/UI/" + file), real)
            << file << ": copy data/Resources/UI/" << file << " to tests/data/match/Resources/UI/";
    }
}

}  // namespace
