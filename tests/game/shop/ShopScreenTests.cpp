// The shop windows on the real menu scene: the tiles' looks, the purchase panel's disabled
// buttons with their reasons, the confirmation of a hard-coin purchase, and Maria bought and
// chosen, shown on the menu once the shop is left.
#include <gtest/gtest.h>

#include "../ads/AdsWorld.h"
#include "Character/Character.h"
#include "Character/ICharacterRepository.h"
#include "Managers/GameManager.h"
#include "Settings/PlayerProfile.h"
#include "UI/MainMenu/ChoiceButtons.h"
#include "UI/MainMenu/MenuPanels.h"
#include "UI/Preview/MainMenuCharacterPreview.h"
#include "UI/Shop/ShopTiles.h"
#include "UI/Window.h"
#include "UI/WindowManager.h"
#include "Weapons/IWeaponRepository.h"
#include "Weapons/Weapon.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

using namespace Development;

namespace {

UI::Window& WindowNamed(Testing::AdsWorld& w, const std::string& name) {
    for (UI::Window* window : w.rt().FindObjectsOfType<UI::Window>(true))
        if (window->Host().Name() == name) return *window;
    throw std::runtime_error("no window " + name);
}

template <class Tile>
Tile& TileNamed(Testing::AdsWorld& w, const std::string& window, const std::string& name) {
    Engine::SceneObject* o = w.rt().Find("Menu/" + window + "/Row/Viewport/Content/" + name);
    if (!o || !o->GetComponent<Tile>()) throw std::runtime_error("no tile " + name);
    return *o->GetComponent<Tile>();
}

UI::BuyPanel& BuyPanelOf(Testing::AdsWorld& w, const std::string& window) {
    return *w.rt().Find("Menu/" + window + "/Buy")->GetComponent<UI::BuyPanel>();
}

}  // namespace

TEST(ShopScreens, TilesShowOwnedLockedAndPricedAndTheBuyButtonsSayWhyTheyAreOff) {
    Testing::AdsWorld w;
    WindowNamed(w, "WeaponShopWindow").SetActive(true);
    w.Frames(2);
    auto& bigBoy = TileNamed<UI::ConfiguratorWeapon>(w, "WeaponShopWindow", "Big Boy");
    auto& wesson = TileNamed<UI::ConfiguratorWeapon>(w, "WeaponShopWindow", "Wesson");
    // Owned and chosen: neither badge, the equipped mark, full colour.
    EXPECT_FALSE(bigBoy.PricePanel->ActiveSelf());
    EXPECT_FALSE(bigBoy.LockPanel->ActiveSelf());
    EXPECT_TRUE(bigBoy.EquippedBadge->ActiveSelf());
    EXPECT_FLOAT_EQ(bigBoy.ItemImage->Color.a, 1.0f);
    // Level 1 against Wesson's 2: the lock with its level, half transparent.
    EXPECT_TRUE(wesson.LockPanel->ActiveSelf());
    EXPECT_FALSE(wesson.PricePanel->ActiveSelf());
    EXPECT_EQ(wesson.LevelText->GetText(), "Level 2");
    EXPECT_FLOAT_EQ(wesson.ItemImage->Color.a, 0.5f);

    auto& buy = BuyPanelOf(w, "WeaponShopWindow");
    ASSERT_NE(wesson.GetButton(), nullptr);
    wesson.GetButton()->Click();
    EXPECT_EQ(buy.SelectedItem(), &wesson);
    EXPECT_TRUE(buy.Panel->ActiveSelf());
    EXPECT_FALSE(buy.SoftButton->Interactable());
    EXPECT_FALSE(buy.HardButton->Interactable()) << "10 hard coins against 15";
    EXPECT_EQ(buy.ReasonText->GetText(), "Soft coins from level 2; hard coins now · Not enough hard coins");
    EXPECT_EQ(buy.HardCoinsCostText->GetText(), "15");
    EXPECT_EQ(buy.CostText->GetText(), "600");

    // Coins arrive: the hard button comes on; a hard purchase asks first, and "no" spends nothing.
    auto* profile = w.rt().FindObjectOfType<Settings::PlayerProfile>();
    profile->SetHardCoins(20);
    EXPECT_TRUE(buy.HardButton->Interactable());
    buy.HardButton->Click();
    EXPECT_TRUE(buy.IsConfirming());
    EXPECT_EQ(buy.ConfirmText->GetText(), "Buy Wesson for 15 hard coins?");
    buy.CancelButton->Click();
    EXPECT_FALSE(buy.IsConfirming());
    EXPECT_EQ(profile->HardCoins(), 20);
    buy.HardButton->Click();
    buy.ConfirmButton->Click();
    EXPECT_EQ(profile->HardCoins(), 5);
    EXPECT_EQ(Managers::GameManager::Instance()->WeaponRepository().GetSelectedWeapon()->Name, "Wesson");
    EXPECT_FALSE(buy.Panel->ActiveSelf());
    EXPECT_TRUE(wesson.EquippedBadge->ActiveSelf());
    EXPECT_FALSE(bigBoy.EquippedBadge->ActiveSelf());
    EXPECT_TRUE(bigBoy.OwnedBadge->ActiveSelf());
    auto* detail = w.rt().Find("Menu/WeaponShopWindow/Details/Figures")->GetComponent<Engine::Text>();
    EXPECT_NE(detail->GetText().find("s between shots"), std::string::npos) << detail->GetText();
}

// Maria is sold only in the shop; bought with hard coins and chosen, the menu shows her with the
// weapon chosen before once the shop is left, and the choice is stored.
TEST(ShopScreens, MariaChosenInTheShopIsWhatTheMenuShowsOnceBack) {
    Testing::AdsWorld w;
    auto* profile = w.rt().FindObjectOfType<Settings::PlayerProfile>();
    profile->SetHardCoins(100);
    WindowNamed(w, "CharacterShopWindow").SetActive(true);
    w.Frames(2);
    auto& maria = TileNamed<UI::ConfiguratorCharacter>(w, "CharacterShopWindow", "Maria");
    ASSERT_TRUE(maria.HasItem());
    maria.GetButton()->Click();
    auto& buy = BuyPanelOf(w, "CharacterShopWindow");
    EXPECT_EQ(buy.SelectedItem(), &maria);
    EXPECT_EQ(Managers::GameManager::Instance()->CharacterRepository().GetSelectedCharacter()->Name, "Bob")
        << "shown, not chosen, until bought";
    auto* details = w.rt().Find("Menu/CharacterShopWindow/Details/Figures")->GetComponent<Engine::Text>();
    EXPECT_NE(details->GetText().find("Legendary"), std::string::npos) << details->GetText();
    buy.HardButton->Click();
    buy.ConfirmButton->Click();
    EXPECT_EQ(profile->HardCoins(), 60);
    EXPECT_EQ(Managers::GameManager::Instance()->CharacterRepository().GetSelectedCharacter()->Name, "Maria");

    WindowNamed(w, "StartWindow").SetActive(true);
    w.Frames(1);
    auto* characterButton = w.rt().FindObjectOfType<UI::CharactersButtonUi>();
    auto* weaponButton = w.rt().FindObjectOfType<UI::WeaponsButtonUi>();
    ASSERT_TRUE(characterButton && weaponButton);
    EXPECT_EQ(characterButton->CharacterNameText->GetText(), "Maria");
    EXPECT_EQ(weaponButton->WeaponNameText->GetText(), "Big Boy");
    EXPECT_EQ(w.rt().GetSystem<Engine::PreferenceStore>()->GetString("sc"), "MariaChar");
    // The turning preview shows her, holding the weapon chosen before.
    auto* preview = w.rt().FindObjectOfType<UI::MainMenuCharacterPreview>();
    ASSERT_NE(preview, nullptr);
    ASSERT_NE(preview->GetCurrentCharacter(), nullptr);
    EXPECT_EQ(preview->GetCurrentCharacter()->Name, "Maria");
    ASSERT_NE(preview->GetCurrentWeapon(), nullptr);
    EXPECT_EQ(preview->GetCurrentWeapon()->Name, "Big Boy");
    EXPECT_TRUE(preview->GetCurrentWeapon()->Host().IsChildOf(preview->GetCurrentCharacter()->Host()));
    auto* menu = UI::MainMenuUi::Instance();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->CharacterCountText->GetText(), "3/8");
}

// A tile naming a weapon the catalogue does not have: no price of 0 and no level, no badge; a
// click on it changes nothing, and nothing here throws.
TEST(ShopScreens, ATileWithoutAnItemShowsNoPriceAndAClickOnItChangesNothing) {
    Testing::AdsWorld w;
    WindowNamed(w, "WeaponShopWindow").SetActive(true);
    w.Frames(2);
    auto& typer = TileNamed<UI::ConfiguratorWeapon>(w, "WeaponShopWindow", "Typer");
    auto& buy = BuyPanelOf(w, "WeaponShopWindow");
    ASSERT_TRUE(typer.PricePanel->ActiveSelf() || typer.LockPanel->ActiveSelf()) << "not owned: priced or locked";
    const float alpha = typer.ItemImage->Color.a;
    typer.WeaponName = "No Such Gun";
    typer.SetBuyState();
    EXPECT_FALSE(typer.HasItem());
    EXPECT_FALSE(typer.PricePanel->ActiveSelf());
    EXPECT_FALSE(typer.LockPanel->ActiveSelf());
    EXPECT_FALSE(typer.OwnedBadge->ActiveSelf());
    EXPECT_FALSE(typer.EquippedBadge->ActiveSelf());
    EXPECT_FLOAT_EQ(typer.ItemImage->Color.a, alpha) << "the image stays as it was";
    UI::ShopTile* before = buy.SelectedItem();
    typer.GetButton()->Click();
    w.Frames(1);
    EXPECT_EQ(buy.SelectedItem(), before);
    EXPECT_EQ(Managers::GameManager::Instance()->WeaponRepository().GetSelectedWeapon()->Name, "Big Boy");
    auto* profile = w.rt().FindObjectOfType<Settings::PlayerProfile>();
    const int soft = profile->SoftCoins();
    EXPECT_EQ(typer.Buy(Settings::CoinType::Soft), UI::PurchaseResult::NoItem);
    EXPECT_EQ(profile->SoftCoins(), soft);
}
