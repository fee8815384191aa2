// The perk panel in a real window, driven by the device events a player makes: the canyon
// through a click on "Deathmatch", a level-up of the player, the three cards over the match with
// their key hints, the level bar, the reload cover over the fire button; then a key and a click
// take cards. With $THICKET_SCREENSHOT_DIR set, the pictures are kept there.
#include <gtest/gtest.h>

#include <string>

#include "Character/Character.h"
#include "Character/PerkManager.h"
#include "Character/Score.h"
#include "Character/ShootController.h"
#include "Managers/GameManager.h"
#include "Room/RoomManager.h"
#include "UI/GameModePanel.h"
#include "UI/PerkCard.h"
#include "UI/PlayerCanvas.h"
#include "Weapons/Weapon.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "support/TestSupport.h"
#include "support/WindowedGame.h"

using namespace Development;
using Testing::Near;
using Testing::PushClick;
using Testing::PushKeyPress;
using Testing::Rgb;
using Testing::Text;

namespace {

TEST(PerkPanelWindow, ALevelUpInTheCanyonOpensReadableCardsThatAKeyAndAClickTake) {
    Testing::TempDir folder;
    Testing::WindowedGame game(folder.Path(), Testing::WiredByHand(8));
    game.runtime.LoadScene("MenuScene");
    game.Frames(63);
    // The splash of the first menu of the run, until the start window opens under it.
    game.WaitOutSplash(240);
    game.Frames(1);
    auto* modes = game.runtime.FindObjectOfType<UI::GameModePanel>();
    ASSERT_TRUE(modes && modes->DeathmatchButton);
    const Engine::Rect button = modes->DeathmatchButton->GetComponent<Engine::RectTransform>()->ScreenRect();
    PushClick(static_cast<int>(button.x + button.width * 0.5f), static_cast<int>(button.y + button.height * 0.85f));
    for (int i = 0; i < 40 && game.runtime.ActiveScene().Name() != "DM_Canyon"; ++i) game.Frames(1);
    ASSERT_EQ(game.runtime.ActiveScene().Name(), "DM_Canyon");
    game.Frames(120);
    auto* rooms = game.runtime.FindObjectOfType<Room::RoomManager>();
    ASSERT_TRUE(rooms && !rooms->Characters.empty());
    Character::Character* player = rooms->Characters.front().Get();
    ASSERT_TRUE(player && player->IsPlayer && player->Canvas);
    auto* canvas = player->Canvas->GetComponent<UI::PlayerCanvas>();
    auto* perks = player->GetComponent<Character::PerkManager>();
    ASSERT_TRUE(canvas && perks);

    // Two levels at once, and a reload a third of the way through.
    player->Score->AddScore(600);
    Weapons::Weapon* weapon = player->ShootController->Weapon.Get();
    ASSERT_NE(weapon, nullptr);
    weapon->SetCurrentBulletsInHolder(0);
    weapon->StartRoutine(weapon->Reload());
    for (int i = 0; i < 60 && weapon->CurrentReloadTime > weapon->ReloadTime * 0.66f; ++i) game.Frames(1);
    game.Frames(1);
    ASSERT_TRUE(canvas->IsShowPerkPanel());
    ASSERT_EQ(canvas->Offer().size(), 3u);
    game.Keep("issue13-perk-panel.png");

    // The cards are on the screen, side by side, above the middle where the player stands.
    float lastX = -1;
    for (size_t i = 0; i < 3; ++i) {
        const Engine::Rect r = canvas->Card(i)->GetComponent<Engine::RectTransform>()->ScreenRect();
        EXPECT_GT(r.width, 150);
        EXPECT_GT(r.x, lastX);
        EXPECT_LT(r.YMax(), 360) << "the cards leave the player in view";
        EXPECT_GE(r.y, 0);
        lastX = r.XMax();
        EXPECT_EQ(canvas->Card(i)->Name->GetText(), canvas->Offer()[i]->Name);
        // Drawn: a spot of the card's own background, left of the middle, below the icon.
        const Rgb spot = game.Pixel(static_cast<int>(r.x + 8), static_cast<int>(r.y + r.height * 0.55f));
        EXPECT_TRUE(Near(spot, {20, 50, 34}, 26)) << Text(spot);
    }
    auto* cover = player->Canvas->Host().FindChild("FireButton/ReloadCover")->GetComponent<Engine::Image>();
    EXPECT_GT(cover->FillAmount, 0.1f);
    EXPECT_LT(cover->FillAmount, 0.9f);

    // The key 2 takes the middle card; the next offer follows at once.
    Perks::Perk* middle = canvas->Offer()[1];
    PushKeyPress(SDLK_2);
    game.Frames(2);
    ASSERT_EQ(perks->SelectedPerks.size(), 1u);
    EXPECT_EQ(perks->SelectedPerks[0], middle);
    ASSERT_TRUE(canvas->IsShowPerkPanel()) << "the second level's choice";

    // The mouse over the first card highlights it; a click takes it.
    const Engine::Rect first = canvas->Card(0)->GetComponent<Engine::RectTransform>()->ScreenRect();
    Testing::PushMouseMove(static_cast<int>(first.Center().x), static_cast<int>(first.Center().y));
    game.Frames(2);
    EXPECT_TRUE(canvas->Card(0)->IsHovered());
    game.Keep("issue13-perk-hover.png");
    Perks::Perk* leftmost = canvas->Offer()[0];
    PushClick(static_cast<int>(first.Center().x), static_cast<int>(first.Center().y));
    game.Frames(2);
    ASSERT_EQ(perks->SelectedPerks.size(), 2u);
    EXPECT_EQ(perks->SelectedPerks[1], leftmost);
    EXPECT_FALSE(canvas->IsShowPerkPanel());
    game.Frames(30);
    game.Keep("issue13-perks-taken.png");
}

}  // namespace
