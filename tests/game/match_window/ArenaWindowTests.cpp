// The arena's grass and the Battle Royale zone as a player sees them, in a real window on a
// virtual display: the player hidden in a patch with the tufts around it see-through, and the
// zone's ring on the ground. With $THICKET_SCREENSHOT_DIR set, the pictures are kept there.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "Character/Character.h"
#include "Character/CharacterFx.h"
#include "Character/Invisibility.h"
#include "Environment/Grass.h"
#include "Environment/Transparency.h"
#include "Environment/Zone.h"
#include "Environment/ZoneManager.h"
#include "Managers/GameManager.h"
#include "Room/RoomManager.h"
#include "UI/GameModePanel.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "support/TestSupport.h"
#include "support/WindowedGame.h"

using namespace Development;
using Engine::Vector3;
using Testing::Rgb;
using Testing::Text;

namespace {

// The game with its systems wired by hand, started on the menu.
struct Arena : Testing::WindowedGame {
    Arena(const std::filesystem::path& folder, uint64_t seed) : WindowedGame(folder, Testing::WiredByHand(seed)) {}
    // From the menu into the canyon in this mode.
    bool Enter(Room::RoomMode mode) {
        runtime.LoadScene("MenuScene");
        Frames(90);
        auto* modes = runtime.FindObjectOfType<UI::GameModePanel>();
        if (!modes) return false;
        Engine::Button* button = mode == Room::RoomMode::BattleRoyale ? modes->BattleRoyaleButton.Get() : modes->DeathmatchButton.Get();
        if (!button) return false;
        button->Click();
        for (int i = 0; i < 600 && runtime.ActiveScene().Name() != "DM_Canyon"; ++i) Frames(1);
        Frames(30);
        rooms = runtime.FindObjectOfType<Room::RoomManager>();
        return rooms && !rooms->Characters.empty();
    }
    Character::Character* Player() const { return rooms->Characters.front().Get(); }
    // Where a point of the world shows on the screen, top-left origin.
    bool Screen(Vector3 world, int& x, int& y) const {
        Engine::Vector2 s;
        const Engine::Camera* camera = renderer->MainCamera();
        if (!camera || !camera->WorldToScreen(world, s)) return false;
        x = static_cast<int>(std::lround(s.x));
        y = static_cast<int>(std::lround(s.y));
        return x >= 0 && y >= 0 && x < 1280 && y < 720;
    }

    Room::RoomManager* rooms = nullptr;
};

TEST(ArenaWindow, ThePlayerHiddenInGrassSeesIntoItsPatchAndIsDrawnAtAThird) {
    Testing::TempDir folder;
    Arena game(folder.Path(), 21);
    ASSERT_TRUE(game.Enter(Room::RoomMode::Deathmatch));
    Character::Character* player = game.Player();
    ASSERT_NE(player, nullptr);
    // The bots far off, so that nobody is shot and nobody reveals the player.
    for (size_t i = 1; i < game.rooms->Characters.size(); ++i)
        if (auto* bot = game.rooms->Characters[i].Get()) bot->Host().SetPosition({-30, 0, -2 - 3.0f * static_cast<float>(i)});
    // Into the middle of the patch south-east of the middle.
    Environment::Grass* middle = nullptr;
    for (auto* g : game.runtime.FindObjectsOfType<Environment::Grass>()) {
        const Vector3 p = g->Host().Position();
        if (!middle || Vector3::Distance(p, {9, 0, -9}) < Vector3::Distance(middle->Host().Position(), {9, 0, -9})) middle = g;
    }
    ASSERT_NE(middle, nullptr);
    player->Host().SetPosition(middle->Host().Position() + Vector3{0.3f, 0, 0.2f});
    game.Frames(45);
    ASSERT_TRUE(player->Invisibility->InHideZone);
    EXPECT_FALSE(player->IsVisible());
    EXPECT_FLOAT_EQ(player->CharacterFx->Transparency()->CurrentTransparency(), 0.33f);
    // The tufts of its own patch within reach are see-through; every other tuft is not.
    int seeThrough = 0;
    for (auto* g : game.runtime.FindObjectsOfType<Environment::Grass>()) {
        const float drawn = g->Transparency()->CurrentTransparency();
        const bool mine = g->AreaIndex() == middle->AreaIndex() &&
                          Vector3::Distance(g->Host().Position(), player->Host().Position()) <= player->Invisibility->UnmaskingDistance;
        EXPECT_FLOAT_EQ(drawn, mine ? Environment::Grass::TransparencyLowerBound : 1.0f);
        seeThrough += mine;
    }
    EXPECT_GE(seeThrough, 4);
    game.Keep("hidden_in_grass.png");
}

TEST(ArenaWindow, ABattleRoyaleDrawsItsZoneAsABrightRingOnTheGround) {
    Testing::TempDir folder;
    Arena game(folder.Path(), 5);
    ASSERT_TRUE(game.Enter(Room::RoomMode::BattleRoyale));
    auto* zones = game.runtime.FindObjectOfType<Environment::ZoneManager>();
    ASSERT_NE(zones, nullptr);
    ASSERT_NE(zones->GetCurrentZone(), nullptr);
    Character::Character* player = game.Player();
    ASSERT_NE(player, nullptr);
    // The point of the ring nearest the player, a little inside the band's outer edge.
    auto ringPoint = [&](float inside) {
        const Vector3 centre = zones->CurrentCentre();
        Vector3 out = player->Host().Position() - centre;
        out.y = 0;
        const float length = std::sqrt(out.x * out.x + out.z * out.z);
        out = out * (1.0f / length);
        return centre + out * (zones->CurrentRadius() - inside);
    };
    game.Frames(2);
    int x = 0, y = 0;
    ASSERT_TRUE(game.Screen(ringPoint(0.3f), x, y)) << "the ring is in view of the player's camera";
    const Rgb band = game.Pixel(x, 719 - y);
    EXPECT_GT(band.b, band.r + 40) << Text(band) << ": the band is a bright blue on the sand";
    game.Keep("battle_royale_ring.png");
    // Later, well into the first shrink: the ring has come inward and the ground beyond is tinted.
    game.rooms->Slow = 8;  // the match's own time scale: 16 s of play in 2 s of frames
    game.Frames(120);
    game.rooms->Slow = 1;
    game.Frames(1);
    EXPECT_TRUE(zones->IsShrinking());
    game.Keep("battle_royale_shrinking.png");
}

}  // namespace
