// A fight in the canyon seen in a real window at 1280 x 720 and at 1920 x 1080: the player and
// three bots close together with their panels, rings and a killfeed of three kinds of line.
// The pixels under the bars must show the player's and the enemies' colours, the bars of
// crowded characters must not run into each other, and the feed must be drawn in the
// top-right corner. With $THICKET_SCREENSHOT_DIR set, the pictures are kept there.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Bots/Autoplay.h"
#include "Bots/AutoplayController.h"
#include "Bots/BotController.h"
#include "Character/Character.h"
#include "Character/PlayerController.h"
#include "Character/PlayerInfo.h"
#include "Character/ShootController.h"
#include "Environment/Zone.h"
#include "Managers/GameManager.h"
#include "Room/RoomManager.h"
#include "UI/CanvasAboveCharacter.h"
#include "UI/GameModePanel.h"
#include "UI/Killfeed.h"
#include "Weapons/Weapon.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "engine/window/Window.h"
#include "support/TestSupport.h"
#include "support/WindowedGame.h"

using namespace Development;
using Testing::Rgb;
using Testing::Text;

namespace {

// The game's own systems at this window size, with no device input: the fight is autoplayed.
Testing::WindowedGameOptions Sized(int width, int height) {
    Testing::WindowedGameOptions options;
    options.width = width;
    options.height = height;
    options.deviceInput = false;
    return options;
}

// Mostly green with little red, or the other way round: a fill drawn in that colour.
bool Greenish(Rgb c) { return c.g > 150 && c.g > c.r + 60 && c.g > c.b + 60; }
bool Reddish(Rgb c) { return c.r > 150 && c.r > c.g + 80 && c.r > c.b + 80; }

class OverlayWindow : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(OverlayWindow, AFightShowsReadablePanelsApartAndTheKillfeedInTheCorner) {
    const auto [width, height] = GetParam();
    const std::string size = fmt::format("{}x{}", width, height);
    Testing::TempDir folder;
    Testing::WindowedGame game(folder.Path(), Sized(width, height));
    ASSERT_EQ(game.window->DrawableWidth(), width);
    Bots::Autoplay autoplay(game.runtime);
    game.runtime.LoadScene("MenuScene");
    game.Frames(60);
    auto* modes = game.runtime.FindObjectOfType<UI::GameModePanel>();
    ASSERT_TRUE(modes && modes->DeathmatchButton);
    game.ui->SimulateClick(modes->DeathmatchButton->Host());
    for (int i = 0; i < 60 && game.runtime.ActiveScene().Name() != "DM_Canyon"; ++i) game.Frames(1);
    ASSERT_EQ(game.runtime.ActiveScene().Name(), "DM_Canyon");
    game.Frames(60);  // the autoplayed player and the bots start fighting

    auto* rooms = game.runtime.FindObjectOfType<Room::RoomManager>();
    auto* feed = game.runtime.FindObjectOfType<UI::Killfeed>();
    ASSERT_TRUE(rooms && feed);
    ASSERT_EQ(rooms->Characters.size(), 8u);
    Character::Character* player = rooms->Characters.front().Get();
    // Wait for everybody to be up, then gather four bots around the player for the picture,
    // with their brains held so the group stays as placed.
    auto anyDead = [&] {
        for (const auto& ref : rooms->Characters)
            if (ref->IsDead) return true;
        return false;
    };
    for (int i = 0; i < 900 && anyDead(); ++i) game.Frames(1);
    ASSERT_FALSE(anyDead());
    std::vector<Character::Character*> group;
    for (size_t i = 1; i < rooms->Characters.size() && group.size() < 4; ++i) {
        Character::Character* bot = rooms->Characters[i].Get();
        if (bot->IsDead) continue;
        group.push_back(bot);
    }
    ASSERT_EQ(group.size(), 4u);
    const Engine::Vector3 p = player->Host().Position();
    // Three around the player, the fourth right behind the first: its panel overlaps.
    const Engine::Vector3 offsets[] = {{2.3f, 0, 0.6f}, {-2.2f, 0, 1.2f}, {0.3f, 0, -2.0f}, {2.7f, 0, 1.3f}};
    for (size_t i = 0; i < group.size(); ++i) {
        group[i]->GetComponent<Bots::BotController>()->SetEnabled(false);
        group[i]->PlayerController->SetEnabled(false);  // no last step left in its input
        group[i]->Host().SetPosition(p + offsets[i]);
        group[i]->SetHealth(100 - 25 * static_cast<int>(i + 1));
    }
    if (auto* brain = player->GetComponent<Bots::AutoplayController>()) brain->SetEnabled(false);
    player->PlayerController->SetEnabled(false);
    player->SetHealth(70);
    // Three lines: a kill by the player's weapon, a bot killed by its own weapon, a zone death.
    std::vector<Character::Character*> victims;
    for (size_t i = 1; i < rooms->Characters.size() && victims.size() < 3; ++i) {
        Character::Character* c = rooms->Characters[i].Get();
        if (!c->IsDead && std::find(group.begin(), group.end(), c) == group.end()) victims.push_back(c);
    }
    ASSERT_EQ(victims.size(), 3u) << "a bot may still be down";
    Weapons::Weapon* gun = player->ShootController->Weapon.Get();
    gun->BaseDamage = 1000;
    victims[0]->TakeDamage(gun);
    Weapons::Weapon* own = victims[1]->ShootController->Weapon.Get();
    own->BaseDamage = 1000;
    victims[1]->TakeDamage(own);
    auto* zone = game.runtime.CreateObject("Zone").AddComponent<Environment::Zone>();
    zone->BaseDamage = 1000;
    victims[2]->TakeDamage(zone);
    game.Frames(20);  // the red bars trail, the camera settles
    game.Keep("fight-" + size + ".png");

    // The fills under the bars: the player's reads green, every enemy's red.
    std::vector<Engine::Rect> bars;
    auto check = [&](Character::Character* c, bool ally) {
        UI::CanvasAboveCharacter* overlay = c->CanvasAboveCharacter.Get();
        ASSERT_NE(overlay, nullptr);
        const auto* fill = overlay->Host().FindChild("Health/Bar/Fill")->GetComponent<Engine::RectTransform>();
        const Engine::Rect r = fill->ScreenRect();
        ASSERT_TRUE(fill->WasLaidOut()) << c->PlayerInfo->Name;
        // Readable: the bar is wide enough and its nickname at least 12 pixels high at 720 lines.
        const auto* back = overlay->Host().FindChild("Health/Back")->GetComponent<Engine::RectTransform>();
        EXPECT_GT(back->ScreenRect().width, 50.0f * static_cast<float>(height) / 720.0f) << size;
        const auto* nick = overlay->Host().FindChild("Nickname")->GetComponent<Engine::RectTransform>();
        EXPECT_GE(nick->ScreenRect().height, 12.0f * static_cast<float>(height) / 720.0f) << size;
        const Rgb at = game.Pixel(static_cast<int>(r.x + 3), static_cast<int>(r.y + r.height * 0.5f));
        if (ally) EXPECT_TRUE(Greenish(at)) << c->PlayerInfo->Name << " " << Text(at);
        else EXPECT_TRUE(Reddish(at)) << c->PlayerInfo->Name << " " << Text(at);
        bars.push_back(overlay->Host().FindChild("Health/Edge")->GetComponent<Engine::RectTransform>()->ScreenRect());
    };
    check(player, true);
    for (size_t i = 0; i < 3; ++i) check(group[i], false);
    // A skirmish a couple of metres apart: no two bars (with their dark rims) overlap on screen.
    auto overlap = [](const Engine::Rect& a, const Engine::Rect& b) {
        return a.x < b.XMax() && b.x < a.XMax() && a.y < b.YMax() && b.y < a.YMax();
    };
    for (size_t i = 0; i < bars.size(); ++i)
        for (size_t j = i + 1; j < bars.size(); ++j)
            EXPECT_FALSE(overlap(bars[i], bars[j])) << "bars " << i << " and " << j << " overlap at " << size;
    // Closer still, the panel nearer the camera is drawn whole over the one behind it.
    UI::CanvasAboveCharacter* front = group[0]->CanvasAboveCharacter.Get();
    UI::CanvasAboveCharacter* behind = group[3]->CanvasAboveCharacter.Get();
    const auto panel = [](UI::CanvasAboveCharacter* o) { return o->GetComponent<Engine::RectTransform>()->ScreenRect(); };
    EXPECT_TRUE(overlap(panel(front), panel(behind))) << "the fourth bot stands close enough to overlap";
    EXPECT_GT(front->Canvas()->SortOrder, behind->Canvas()->SortOrder);

    // The feed: three lines or more, stacked from the top-right corner, drawn dark behind the names.
    Engine::SceneObject* content = feed->Content();
    ASSERT_GE(content->ChildCount(), 3u);
    const Engine::Rect first = content->Child(0)->GetComponent<Engine::RectTransform>()->ScreenRect();
    EXPECT_GT(first.XMax(), static_cast<float>(width) * 0.95f);
    EXPECT_LT(first.y, static_cast<float>(height) * 0.1f);
    const Rgb back = game.Pixel(static_cast<int>(first.x + 4), static_cast<int>(first.y + first.height * 0.5f));
    EXPECT_LT(back.r + back.g + back.b, 3 * 120) << Text(back);
}

INSTANTIATE_TEST_SUITE_P(Sizes, OverlayWindow, ::testing::Values(std::pair{1280, 720}, std::pair{1920, 1080}),
                         [](const auto& info) {
                             return fmt::format("{}x{}", info.param.first, info.param.second);
                         });

}  // namespace
