// The shop in a real window, driven by the device events a player makes: the weapon shop opened
// with a click, a weapon bought with soft coins by clicks, the choice changed with the arrows and
// Enter and back again, Escape to the start screen, and a restart that keeps the purchase and the
// choice. With $THICKET_SCREENSHOT_DIR set, the pictures are kept there.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

#include "Managers/GameManager.h"
#include "Managers/WeaponService.h"
#include "Settings/PlayerProfile.h"
#include "UI/Shop/ShopTiles.h"
#include "Weapons/IWeaponRepository.h"
#include "Weapons/Weapon.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "support/TestSupport.h"
#include "support/WindowedGame.h"

using namespace Development;

namespace {

struct ShopGame : Testing::WindowedGame {
    explicit ShopGame(const std::filesystem::path& folder) : Testing::WindowedGame(folder, Testing::LikeTheProgram()) {}
    // Loads the menu and waits for the start window under the splash.
    void OpenMenu() {
        runtime.LoadScene("MenuScene");
        Frames(3);
        WaitOutSplash(240);
        Frames(2);
    }
    std::string SelectedWeapon() {
        auto* manager = Managers::GameManager::Instance();
        Weapons::Weapon* w = manager ? manager->WeaponRepository().GetSelectedWeapon() : nullptr;
        return w ? w->Name : "-";
    }
};

const std::string Shop = "Menu/WeaponShopWindow";
const std::string Tiles = Shop + "/Row/Viewport/Content/";

int ExpOfLevel(int level) {
    int exp = 0;
    while (Settings::PlayerProfile::GetLevelByExp(exp) < level) ++exp;
    return exp;
}

}  // namespace

TEST(ShopWindow, AWeaponBoughtWithSoftCoinsByMouseIsChosenByMouseAndByKeysAndARestartKeepsIt) {
    Testing::TempDir folder;
    {
        ShopGame game(folder.Path());
        game.Store().SetInt(Settings::PlayerProfile::PlayerSoftCoinsKey, 5000);
        game.Store().SetInt(Settings::PlayerProfile::PlayerExpKey, ExpOfLevel(3));
        game.Store().Save();
        game.OpenMenu();
        ASSERT_EQ(game.CurrentWindow(), "StartWindow");
        game.Keep("shop-window-menu.png");

        game.Click("Menu/StartWindow/WeaponsButton");
        ASSERT_EQ(game.CurrentWindow(), "WeaponShopWindow");
        EXPECT_EQ(game.SelectedWeapon(), "Big Boy");
        auto* buy = game.runtime.FindObjectOfType<UI::BuyPanel>();
        ASSERT_NE(buy, nullptr);

        // The row is wider than the screen: the wheel over it shows the tiles to the right, and
        // back.
        auto* content = game.runtime.Find(Tiles + "Big Boy")->Parent()->GetComponent<Engine::RectTransform>();
        ASSERT_NE(content, nullptr);
        const float start = content->AnchoredPosition.x;
        game.Wheel(Shop + "/Row", -3);
        EXPECT_LT(content->AnchoredPosition.x, start) << "toward the player: further right";
        game.Wheel(Shop + "/Row", 3);
        EXPECT_FLOAT_EQ(content->AnchoredPosition.x, start);

        // Wesson, not owned: offered for 600 soft coins, not chosen.
        game.Click(Tiles + "Wesson");
        ASSERT_NE(buy->SelectedItem(), nullptr);
        EXPECT_EQ(buy->SelectedItem()->ItemName(), "Wesson");
        EXPECT_EQ(game.SelectedWeapon(), "Big Boy");
        ASSERT_TRUE(buy->Panel && buy->Panel->ActiveInHierarchy());
        ASSERT_TRUE(buy->SoftButton && buy->SoftButton->Interactable());
        game.Keep("shop-window-offer.png");

        game.Click(Shop + "/Buy/Panel/Soft");
        auto* profile = game.runtime.FindObjectOfType<Settings::PlayerProfile>();
        EXPECT_EQ(profile->SoftCoins(), 4400);
        EXPECT_EQ(game.Store().GetString(Managers::WeaponService::BoughtWeaponsKey), "Big Boy,Wesson");
        EXPECT_EQ(game.SelectedWeapon(), "Wesson") << "a bought weapon is chosen at once";
        EXPECT_FALSE(buy->Panel->ActiveInHierarchy());
        auto* wesson = game.runtime.Find(Tiles + "Wesson")->GetComponent<UI::ConfiguratorWeapon>();
        ASSERT_TRUE(wesson->EquippedBadge);
        EXPECT_TRUE(wesson->EquippedBadge->ActiveSelf());
        game.Keep("shop-window-bought.png");

        // By mouse back to Big Boy, then by the keys to Wesson again.
        game.Click(Tiles + "Big Boy");
        EXPECT_EQ(game.SelectedWeapon(), "Big Boy");
        ASSERT_TRUE(game.MoveFocusTo("Wesson", SDLK_RIGHT)) << game.Focused();
        game.Press(SDLK_RETURN);
        EXPECT_EQ(game.SelectedWeapon(), "Wesson");
        ASSERT_TRUE(game.MoveFocusTo("Big Boy", SDLK_LEFT)) << game.Focused();
        game.Press(SDLK_RETURN);
        EXPECT_EQ(game.SelectedWeapon(), "Big Boy");
        ASSERT_TRUE(game.MoveFocusTo("Wesson", SDLK_RIGHT)) << game.Focused();
        game.Press(SDLK_RETURN);
        EXPECT_EQ(game.SelectedWeapon(), "Wesson");

        game.Press(SDLK_ESCAPE);
        EXPECT_EQ(game.CurrentWindow(), "StartWindow");
    }

    // A restart on the same folder: the purchase, the price paid and the choice hold.
    ShopGame again(folder.Path());
    again.OpenMenu();
    EXPECT_EQ(again.SelectedWeapon(), "Wesson");
    EXPECT_EQ(again.Store().GetString(Managers::WeaponService::BoughtWeaponsKey), "Big Boy,Wesson");
    EXPECT_EQ(again.runtime.FindObjectOfType<Settings::PlayerProfile>()->SoftCoins(), 4400);
    again.Click("Menu/StartWindow/WeaponsButton");
    ASSERT_EQ(again.CurrentWindow(), "WeaponShopWindow");
    auto* buy = again.runtime.FindObjectOfType<UI::BuyPanel>();
    ASSERT_TRUE(buy && buy->SelectedItem());
    EXPECT_EQ(buy->SelectedItem()->ItemName(), "Wesson") << "the shop opens on the choice";
}

// The character shop by mouse: Maria, sold only here, is offered with her price and the reason a
// button is off; Escape leads back to the start screen.
TEST(ShopWindow, TheCharacterShopOffersMariaAndEscapeLeadsBack) {
    Testing::TempDir folder;
    ShopGame game(folder.Path());
    game.OpenMenu();
    ASSERT_EQ(game.CurrentWindow(), "StartWindow");
    game.Click("Menu/StartWindow/CharactersButton");
    ASSERT_EQ(game.CurrentWindow(), "CharacterShopWindow");
    const std::string shop = "Menu/CharacterShopWindow";
    game.Click(shop + "/Row/Viewport/Content/Maria");
    UI::BuyPanel* buy = nullptr;
    for (auto* panel : game.runtime.FindObjectsOfType<UI::BuyPanel>())
        if (panel->Host().ActiveInHierarchy()) buy = panel;
    ASSERT_NE(buy, nullptr);
    ASSERT_NE(buy->SelectedItem(), nullptr);
    EXPECT_EQ(buy->SelectedItem()->ItemName(), "Maria");
    ASSERT_TRUE(buy->Panel && buy->Panel->ActiveInHierarchy());
    EXPECT_FALSE(buy->ReasonText->GetText().empty()) << "a button that cannot sell says why";
    game.Frames(2);
    game.Keep("shop-window-characters.png");
    game.Press(SDLK_ESCAPE);
    EXPECT_EQ(game.CurrentWindow(), "StartWindow");
    game.Frames(2);
    game.Keep("shop-window-menu-after.png");
}
