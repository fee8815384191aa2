// The portraits and the menu's turning preview in a real window on a virtual display: every
// character and weapon drawn from its own model once per name, an unknown name leaving the image
// as it was, and the preview's picture showing the selected character, turning. With
// $THICKET_SCREENSHOT_DIR set, the pictures are kept there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Character/Character.h"
#include "UI/Preview/ItemPortraits.h"
#include "UI/Preview/MainMenuCharacterPreview.h"
#include "UI/Shop/ShopTiles.h"
#include "UI/Window.h"
#include "UI/WindowManager.h"
#include "Weapons/Weapon.h"
#include "engine/core/RenderTextures.h"
#include "engine/core/ResourceStore.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/window/Window.h"
#include "support/TestSupport.h"
#include "support/WindowedGame.h"

using namespace Development;

namespace {

// The game's own systems, uncapped and never paused, with state-only audio and no device input.
Testing::WindowedGameOptions Pictures() {
    Testing::WindowedGameOptions options;
    options.pauseWhenInactive = false;
    options.deviceInput = false;
    options.audio = true;
    return options;
}

// Started on the menu.
struct WindowedMenu : Testing::WindowedGame {
    explicit WindowedMenu(const std::filesystem::path& folder) : WindowedGame(folder, Pictures()) {
        textures = runtime.GetSystem<Engine::RenderTextures>();
        runtime.LoadScene("MenuScene");
        Frames(2);
    }
    // Share of the picture's pixels that something was drawn on (not see-through), 0..1; -1
    // when there is no picture of that name.
    double Covered(const std::string& picture, std::vector<uint8_t>* keep = nullptr) {
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        if (!window->ReadPicture(picture, rgba, w, h) || w <= 0 || h <= 0) return -1;
        size_t covered = 0;
        for (size_t i = 3; i < rgba.size(); i += 4) covered += rgba[i] > 128;
        if (keep) *keep = rgba;
        return static_cast<double>(covered) / (static_cast<double>(w) * h);
    }

    Engine::RenderTextures* textures = nullptr;
};

TEST(PortraitWindow, EachCharacterAndWeaponIsDrawnOnceFromItsModelAndAnUnknownNameKeepsTheImage) {
    Testing::TempDir folder;
    WindowedMenu game(folder.Path());
    ASSERT_NE(game.textures, nullptr);
    ASSERT_TRUE(game.textures->HasGraphics());
    const uint64_t before = game.textures->SnapshotsDrawn();

    struct Item {
        UI::PortraitKind kind;
        std::string name;
    };
    std::vector<Item> items;
    for (Engine::SceneObject* t : game.runtime.Resources().LoadAllTemplates("Characters"))
        if (auto* c = t->GetComponent<Character::Character>()) items.push_back({UI::PortraitKind::Character, c->Name});
    for (Engine::SceneObject* t : game.runtime.Resources().LoadAllTemplates("Weapons"))
        if (auto* w = t->GetComponent<Weapons::Weapon>()) items.push_back({UI::PortraitKind::Weapon, w->Name});
    ASSERT_GE(items.size(), 12u);

    // The menu's own tiles and buttons asked for some already.
    size_t fresh = 0;
    for (const Item& item : items) fresh += !game.textures->IsKnown(UI::ItemPortraits::SpriteName(item.kind, item.name));
    ASSERT_GT(fresh, 0u);
    Engine::SceneObject& holder = game.runtime.CreateObject("Portrait Holder");
    auto* image = holder.AddComponent<Engine::Image>();
    // Asked for three times each, in three frames: one drawing per name.
    for (int round = 0; round < 3; ++round) {
        for (const Item& item : items)
            EXPECT_TRUE(UI::ItemPortraits::Show(game.runtime, *image, item.kind, item.name)) << item.name;
        game.Frames(1);
    }
    EXPECT_EQ(game.textures->SnapshotsDrawn() - before, fresh);
    for (const Item& item : items) EXPECT_TRUE(game.textures->IsKnown(UI::ItemPortraits::SpriteName(item.kind, item.name)));

    // A sheet of every portrait on dark tiles, as the shop shows them.
    Engine::SceneObject& sheet = game.runtime.CreateObject("Portrait Sheet");
    sheet.AddComponent<Engine::RectTransform>()->Stretch();
    sheet.AddComponent<Engine::Canvas>()->SortOrder = 1000;  // over the splash
    sheet.AddComponent<Engine::Image>()->Color = {0.11f, 0.26f, 0.2f, 1};
    for (size_t i = 0; i < items.size(); ++i) {
        Engine::SceneObject& tile = game.runtime.CreateObject("Tile", &sheet);
        tile.AddComponent<Engine::RectTransform>()->Place(
            {0, 1}, {110.0f + 180.0f * static_cast<float>(i % 7), -120.0f - 200.0f * static_cast<float>(i / 7)}, {160, 180});
        auto* back = tile.AddComponent<Engine::Image>();
        back->Color = {0.18f, 0.42f, 0.31f, 1};
        back->CornerRadius = 14;
        Engine::SceneObject& picture = game.runtime.CreateObject("Picture", &tile);
        picture.AddComponent<Engine::RectTransform>()->Stretch();
        auto* portrait = picture.AddComponent<Engine::Image>();
        UI::ItemPortraits::Show(game.runtime, *portrait, items[i].kind, items[i].name);
    }
    game.Frames(2);
    game.Keep("portraits-sheet.png");

    for (const Item& item : items) {
        const std::string sprite = UI::ItemPortraits::SpriteFor(game.runtime, item.kind, item.name);
        const double covered = game.Covered(sprite);
        // The model fills a good part of its square (a long gun less), and the background
        // stays see-through.
        EXPECT_GT(covered, 0.04) << sprite;
        EXPECT_LT(covered, 0.85) << sprite;
    }
    // Characters of one build look different: Bob and Maria's portraits are not the same picture.
    std::vector<uint8_t> bob, maria;
    game.Covered(UI::ItemPortraits::SpriteFor(game.runtime, UI::PortraitKind::Character, "Bob"), &bob);
    game.Covered(UI::ItemPortraits::SpriteFor(game.runtime, UI::PortraitKind::Character, "Maria"), &maria);
    EXPECT_NE(bob, maria);

    // An unknown name draws nothing and leaves the image as it was.
    image->Sprite = "UI\\Icons\\Coin";
    const uint64_t drawn = game.textures->SnapshotsDrawn();
    for (const char* unknown : {"Nobody", "", "Portraits/Character/Bob"}) {
        EXPECT_FALSE(UI::ItemPortraits::Show(game.runtime, *image, UI::PortraitKind::Character, unknown)) << unknown;
        EXPECT_EQ(image->Sprite, "UI\\Icons\\Coin") << unknown;
    }
    EXPECT_FALSE(UI::ItemPortraits::Show(game.runtime, *image, UI::PortraitKind::Weapon, "Bob"));
    game.Frames(2);
    EXPECT_EQ(game.textures->SnapshotsDrawn(), drawn);
    EXPECT_TRUE(game.textures->PendingSnapshots().empty());
}

TEST(PortraitWindow, TheMenuShowsTheSelectedCharacterTurningInItsPreview) {
    Testing::TempDir folder;
    WindowedMenu game(folder.Path());
    game.WaitOutSplash(400);
    game.Frames(2);
    auto* preview = game.runtime.FindObjectOfType<UI::MainMenuCharacterPreview>();
    ASSERT_NE(preview, nullptr);
    ASSERT_NE(preview->GetCurrentCharacter(), nullptr);
    auto* image = preview->GetComponent<Engine::Image>();
    ASSERT_NE(image, nullptr);
    ASSERT_NE(game.textures->Find(image->Sprite), nullptr) << "the image shows the preview camera's picture";

    std::vector<uint8_t> first, later;
    const double coveredFirst = game.Covered(image->Sprite, &first);
    game.Keep("menu-preview-a.png");
    game.Frames(90);
    const double coveredLater = game.Covered(image->Sprite, &later);
    game.Keep("menu-preview-b.png");
    EXPECT_GT(coveredFirst, 0.05);
    EXPECT_GT(coveredLater, 0.05);
    EXPECT_LT(coveredFirst, 0.7);
    ASSERT_EQ(first.size(), later.size());
    size_t changed = 0;
    for (size_t i = 0; i < first.size(); i += 4) changed += first[i + 3] != later[i + 3];
    EXPECT_GT(changed, first.size() / 4 / 100) << "the character turned";
    // Nothing of the stage is in the screen's own view: it draws only into its picture.
    for (const Engine::Camera* c : game.renderer->Cameras())
        if (c->TargetTexture.empty()) {
            EXPECT_FALSE(c->Host().IsChildOf(*preview->Stage));
        }
    EXPECT_EQ(game.renderer->MainCamera(), nullptr) << "the menu has no screen camera; the preview's is not one";
}

TEST(PortraitWindow, ShopTilesShowTheirItemsPortraitsDrawnOncePerRunAndATileOfNoItemKeepsItsImage) {
    Testing::TempDir folder;
    WindowedMenu game(folder.Path());
    game.WaitOutSplash(400);
    auto OpenWindow = [&](const std::string& name) {
        auto* windows = game.runtime.FindObjectOfType<UI::WindowManager>(true);
        ASSERT_NE(windows, nullptr);
        for (UI::Window* w : game.runtime.FindObjectsOfType<UI::Window>(true))
            if (w->Host().Name() == name) windows->SetWindowState(*w, true);
        game.Frames(3);
    };
    // One tile loses its item: its picture must stay the placeholder it was.
    UI::ConfiguratorCharacter* orphan = nullptr;
    for (auto* tile : game.runtime.FindObjectsOfType<UI::ConfiguratorCharacter>(true))
        if (tile->CharacterName == "Frank") orphan = tile;
    ASSERT_NE(orphan, nullptr);
    ASSERT_TRUE(orphan->ItemImage);
    orphan->CharacterName = "Nobody";
    const std::string placeholder = orphan->ItemImage->Icon;

    for (const char* window : {"CharacterShopWindow", "WeaponShopWindow"}) {
        OpenWindow(window);
        size_t tiles = 0;
        for (UI::ShopTile* tile : game.runtime.FindObjectsOfType<UI::ShopTile>()) {
            if (tile == orphan) continue;
            ++tiles;
            ASSERT_TRUE(tile->ItemImage) << tile->ItemName();
            const std::string expected =
                std::string(dynamic_cast<UI::ConfiguratorWeapon*>(tile) ? "Portraits/Weapon/" : "Portraits/Character/") +
                tile->ItemName();
            EXPECT_EQ(tile->ItemImage->Sprite, expected);
            EXPECT_NE(game.textures->Find(expected), nullptr) << expected;
            EXPECT_GT(game.Covered(expected), 0.04) << expected;
        }
        EXPECT_GE(tiles, 6u) << window;
        game.Keep(std::string(window) == "CharacterShopWindow" ? "shop-characters-portraits.png" : "shop-weapons-portraits.png");
    }
    EXPECT_TRUE(orphan->ItemImage->Sprite.empty());
    EXPECT_EQ(orphan->ItemImage->Icon, placeholder);

    // Back to the menu and into the shops again, and in the menu built anew: nothing is drawn
    // twice (only Frank, whose tile had no item before, is new).
    const uint64_t drawn = game.textures->SnapshotsDrawn();
    ASSERT_FALSE(game.textures->IsKnown("Portraits/Character/Frank"));
    OpenWindow("StartWindow");
    OpenWindow("CharacterShopWindow");
    OpenWindow("WeaponShopWindow");
    game.runtime.LoadScene("MenuScene");
    game.Frames(3);
    OpenWindow("CharacterShopWindow");
    EXPECT_EQ(game.textures->SnapshotsDrawn(), drawn + 1);
    EXPECT_TRUE(game.textures->IsKnown("Portraits/Character/Frank"));
}

}  // namespace
