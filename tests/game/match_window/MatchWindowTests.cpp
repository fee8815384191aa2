// The whole flow in a real window, driven by the same device events a player makes: the start
// screen, a click on "Deathmatch", the loading overlay, the canyon with its fighters, Esc, and the
// start screen again. With $THICKET_SCREENSHOT_DIR set, the pictures are kept there.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Character/Character.h"
#include "Character/ShootController.h"
#include "Managers/GameManager.h"
#include "Room/RoomManager.h"
#include "Settings/PlayerProfile.h"
#include "UI/BattleRoyaleHud.h"
#include "UI/GameModePanel.h"
#include "UI/LoadingPanel.h"
#include "UI/LoadingScreen.h"
#include "UI/RewardUi.h"
#include "UI/RoomCanvas.h"
#include "Weapons/Weapon.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "support/TestSupport.h"
#include "support/WindowedGame.h"

using namespace Development;
using Testing::Near;
using Testing::PushClick;
using Testing::PushKey;
using Testing::PushKeyPress;
using Testing::Rgb;
using Testing::Text;
using Testing::WindowedGame;

namespace {

TEST(MatchWindow, AClickStartsTheMatchBehindTheLoadingOverlayAndEscapeComesBack) {
    Testing::TempDir folder;
    WindowedGame game(folder.Path(), Testing::WiredByHand(8));
    game.runtime.LoadScene("MenuScene");
    game.Frames(3);
    // The start-up cover first: the whole screen in the overlay's colour, the label in the middle.
    auto* cover = game.runtime.FindObjectOfType<UI::LoadingPanel>();
    ASSERT_NE(cover, nullptr);
    EXPECT_TRUE(cover->IsShown());
    const Rgb coverCorner = game.Pixel(8, 8);
    game.Keep("issue8-loading.png");

    game.Frames(60);
    ASSERT_FALSE(cover->IsShown());
    // Then the splash of the first menu of the run, until the start window opens under it.
    auto* splash = game.runtime.FindObjectOfType<UI::LoadingScreen>(true);
    ASSERT_NE(splash, nullptr);
    for (int i = 0; i < 120 && splash->Host().ActiveInHierarchy(); ++i) game.Frames(1);
    ASSERT_FALSE(splash->Host().ActiveInHierarchy());
    game.Frames(1);
    auto* modes = game.runtime.FindObjectOfType<UI::GameModePanel>();
    ASSERT_TRUE(modes && modes->DeathmatchButton && modes->BattleRoyaleButton);
    const Engine::Rect button = modes->DeathmatchButton->GetComponent<Engine::RectTransform>()->ScreenRect();
    const int cx = static_cast<int>(button.x + button.width * 0.5f), cy = static_cast<int>(button.y + button.height * 0.85f);
    EXPECT_FALSE(Near(game.Pixel(8, 8), coverCorner, 4)) << "the start screen is not the loading cover";
    game.Keep("issue8-menu.png");

    PushClick(cx, cy);
    game.Frames(1);
    EXPECT_EQ(Managers::GameManager::Instance()->SelectedRoomMode, Room::RoomMode::Deathmatch);
    EXPECT_TRUE(cover->IsShown()) << "the overlay covers the switch";
    EXPECT_TRUE(Near(game.Pixel(8, 8), coverCorner)) << Text(game.Pixel(8, 8)) << " against " << Text(coverCorner);

    for (int i = 0; i < 30 && game.runtime.ActiveScene().Name() != "DM_Canyon"; ++i) game.Frames(1);
    ASSERT_EQ(game.runtime.ActiveScene().Name(), "DM_Canyon");
    game.Frames(150);
    EXPECT_FALSE(cover->IsShown());
    auto* rooms = game.runtime.FindObjectOfType<Room::RoomManager>();
    ASSERT_NE(rooms, nullptr);
    ASSERT_EQ(rooms->Characters.size(), 8u);
    // Run toward the middle of the canyon on the keyboard, as a player would.
    Engine::SceneObject& player = rooms->Characters.front()->Host();
    const Engine::Vector3 start = player.Position();
    const SDL_Keycode toMiddle = start.z > 0 ? SDLK_s : SDLK_w;
    PushKey(SDL_KEYDOWN, toMiddle);
    game.Frames(150);
    PushKey(SDL_KEYUP, toMiddle);
    game.Frames(2);
    EXPECT_LT(std::abs(player.Position().z), std::abs(start.z) - 4.0f) << "the keys move the player";
    game.Keep("issue8-canyon.png");

    auto* profile = game.runtime.FindObjectOfType<Settings::PlayerProfile>();
    ASSERT_NE(profile, nullptr);
    const int coins = profile->SoftCoins();
    // Escape opens the in-match menu; a click on its leave button leaves and pays, and the
    // statistics' default button (Enter) goes back to the menu behind the loading overlay.
    auto* screens = game.runtime.FindObjectOfType<UI::RoomCanvas>();
    ASSERT_NE(screens, nullptr);
    PushKeyPress(SDLK_ESCAPE);
    game.Frames(2);
    ASSERT_TRUE(screens->MenuPanel->ActiveInHierarchy());
    EXPECT_EQ(profile->SoftCoins(), coins) << "the menu alone leaves nothing";
    game.Keep("issue16-menu.png");
    const Engine::Rect leave = screens->ToMainMenuButton->GetComponent<Engine::RectTransform>()->ScreenRect();
    PushClick(static_cast<int>(leave.x + leave.width * 0.5f), static_cast<int>(leave.y + leave.height * 0.5f));
    game.Frames(2);
    EXPECT_GT(profile->SoftCoins(), coins) << "leaving paid the match";
    EXPECT_TRUE(screens->StatisticsPanel->ActiveInHierarchy());
    PushKeyPress(SDLK_RETURN);
    game.Frames(1);
    EXPECT_TRUE(cover->IsShown()) << "the overlay covers the way back";
    for (int i = 0; i < 60 && game.runtime.ActiveScene().Name() != "MenuScene"; ++i) game.Frames(1);
    EXPECT_EQ(game.runtime.ActiveScene().Name(), "MenuScene");
    for (int i = 0; i < 60 && cover->IsShown(); ++i) game.Frames(1);
    EXPECT_FALSE(cover->IsShown());
    EXPECT_FALSE(Near(game.Pixel(8, 8), coverCorner, 4)) << Text(game.Pixel(8, 8));
    game.Frames(30);
    EXPECT_EQ(game.runtime.FindObjectsOfType<Managers::GameManager>().size(), 1u);
    EXPECT_NE(game.runtime.FindObjectOfType<UI::GameModePanel>(), nullptr);
    game.Keep("issue8-menu-again.png");
}

// The match screens as a player sees them: the HUD in play, the game-over panel with its offer
// and its large countdown, the statistics with the reward, and Battle Royale's zone line.
void EnterArena(WindowedGame& game, bool battleRoyale) {
    game.runtime.LoadScene("MenuScene");
    game.Frames(63);
    game.WaitOutSplash(120);
    game.Frames(1);
    auto* modes = game.runtime.FindObjectOfType<UI::GameModePanel>();
    ASSERT_TRUE(modes && modes->DeathmatchButton && modes->BattleRoyaleButton);
    (battleRoyale ? modes->BattleRoyaleButton : modes->DeathmatchButton)->Click();
    for (int i = 0; i < 60 && game.runtime.ActiveScene().Name() != "DM_Canyon"; ++i) game.Frames(1);
    ASSERT_EQ(game.runtime.ActiveScene().Name(), "DM_Canyon");
    game.Frames(150);
}

Rgb Mean(WindowedGame& game, const Engine::Rect& r) {
    long sr = 0, sg = 0, sb = 0, n = 0;
    for (int y = static_cast<int>(r.y) + 2; y < static_cast<int>(r.y + r.height) - 2; y += 3)
        for (int x = static_cast<int>(r.x) + 2; x < static_cast<int>(r.x + r.width) - 2; x += 3) {
            const Rgb c = game.Pixel(x, y);
            sr += c.r, sg += c.g, sb += c.b, ++n;
        }
    return n ? Rgb{static_cast<int>(sr / n), static_cast<int>(sg / n), static_cast<int>(sb / n)} : Rgb{0, 0, 0};
}

TEST(MatchWindow, TheGameOverPanelShowsItsOfferAndLargeCountdownThenTheStatisticsTheirReward) {
    Testing::TempDir folder;
    WindowedGame game(folder.Path(), Testing::WiredByHand(8));
    EnterArena(game, false);
    auto* screens = game.runtime.FindObjectOfType<UI::RoomCanvas>();
    auto* rooms = game.runtime.FindObjectOfType<Room::RoomManager>();
    ASSERT_TRUE(screens && rooms);
    game.Keep("issue16-hud.png");
    // The player's thumbs take two bots, then the player falls.
    Character::Character* player = rooms->Characters.front().Get();
    Weapons::Weapon* weapon = player->ShootController->Weapon.Get();
    for (size_t i = 1; i <= 2; ++i)
        for (int hit = 0; hit < 200 && !rooms->Characters[i]->IsDead; ++hit) rooms->Characters[i]->TakeDamage(weapon);
    game.Frames(30);
    Weapons::Weapon* theirs = rooms->Characters[3]->ShootController->Weapon.Get();
    for (int hit = 0; hit < 200 && !player->IsDead; ++hit) player->TakeDamage(theirs);
    ASSERT_TRUE(player->IsDead);
    for (int i = 0; i < 200 && !screens->GameOverPanel->ActiveInHierarchy(); ++i) game.Frames(1);
    ASSERT_TRUE(screens->GameOverPanel->ActiveInHierarchy());
    game.Frames(30);
    // The countdown's digits are large and white on the panel's green.
    const Engine::Rect digits = screens->LeaveMatchTimer->GetComponent<Engine::RectTransform>()->ScreenRect();
    EXPECT_GE(digits.height, 120.0f);
    const Rgb middle = Mean(game, {digits.x + digits.width * 0.35f, digits.y + digits.height * 0.2f, digits.width * 0.3f,
                                   digits.height * 0.6f});
    const Rgb card = game.Pixel(static_cast<int>(digits.x - 60), static_cast<int>(digits.y + digits.height * 0.5f));
    EXPECT_GT(middle.r + middle.g + middle.b, card.r + card.g + card.b + 60) << Text(middle) << " over " << Text(card);
    EXPECT_TRUE(screens->RespawnButton->IsActiveAndEnabled()) << "the first death offers the video";
    game.Keep("issue16-game-over.png");
    // Leaving now: the statistics, the reward counted up to what was paid.
    screens->LeaveMatchButton->Click();
    ASSERT_TRUE(screens->StatisticsPanel->ActiveInHierarchy());
    auto* reward = screens->StatisticsPanel->GetComponent<UI::RewardUi>();
    for (int i = 0; i < 300 && reward->IsCounting(); ++i) game.Frames(1);
    game.Frames(5);
    EXPECT_EQ(reward->LevelText->GetText(), fmt::format("+{}", reward->ExpReward()));
    EXPECT_EQ(reward->ExpReward(), 50);  // two kills at level 2 (R 0): 2 x 10 + 30
    game.Keep("issue16-statistics.png");
}

TEST(MatchWindow, ABattleRoyaleShowsWhoIsAliveAndWhatTheZoneDoesNext) {
    Testing::TempDir folder;
    WindowedGame game(folder.Path(), Testing::WiredByHand(8));
    EnterArena(game, true);
    auto* hud = game.runtime.FindObjectOfType<UI::BattleRoyaleHud>();
    ASSERT_NE(hud, nullptr);
    ASSERT_TRUE(hud->Root->ActiveInHierarchy());
    int alive = 0;
    for (const auto& c : game.runtime.FindObjectOfType<Room::RoomManager>()->Characters) alive += c && !c->IsDead ? 1 : 0;
    EXPECT_EQ(hud->AliveText->GetText(), fmt::format("Alive {}", alive));
    EXPECT_EQ(hud->ZoneText->GetText().rfind("Zone shrinks in ", 0), 0u) << hud->ZoneText->GetText();
    game.Keep("issue16-battle-royale.png");
}

}  // namespace
