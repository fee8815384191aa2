#pragma once
#include <array>
#include <cstdint>
#include <utility>
#include <string>
#include <vector>

#include "Settings/CoinType.h"
#include "UI/Shop/ShopPurchase.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UiEvent.h"

namespace Engine {
class Button;
class Image;
class Text;
}  // namespace Engine
namespace Development::Character {
class Character;
}
namespace Development::Weapons {
class Weapon;
}
namespace Development::Settings {
class PlayerProfile;
}

namespace Development::UI {

enum class CharacterRarity : int { Common = 0, Rare = 1, Epic = 2, Legendary = 3 };
const char* RarityName(CharacterRarity rarity);
constexpr auto EnumNames(CharacterRarity) {
    return std::array{std::pair{CharacterRarity::Common, "Common"}, std::pair{CharacterRarity::Rare, "Rare"},
                      std::pair{CharacterRarity::Epic, "Epic"}, std::pair{CharacterRarity::Legendary, "Legendary"}};
}

// One tile of a shop row, on its button. Everything it shows is read when it is shown: the
// price and unlock level from the repositories, ownership from the owned lists, the balance
// and level from the profile.
class ShopTile : public Engine::Component {
public:
    bool IsSelected = false;
    Engine::Ref<Engine::SceneObject> PricePanel;     // the soft price, once the level allows
    Engine::Ref<Engine::Text> PriceText;
    Engine::Ref<Engine::SceneObject> LockPanel;      // "Level N" below the unlock level
    Engine::Ref<Engine::Text> LevelText;
    Engine::Ref<Engine::SceneObject> OwnedBadge;
    Engine::Ref<Engine::SceneObject> EquippedBadge;
    Engine::Ref<Engine::Image> ItemImage;
    Engine::Ref<Engine::Text> NameText;

    virtual const std::string& ItemName() const = 0;
    virtual bool IsBought() = 0;
    virtual bool IsEquipped() = 0;
    // None when the catalogue has no item of that name.
    virtual bool HasItem() = 0;
    virtual ShopPrices Prices() = 0;
    virtual PurchaseResult Buy(Settings::CoinType currency) = 0;
    // Announces the tile's item as the selection (only for an owned one).
    virtual void AnnounceSelection() = 0;

    bool IsLevelEnough();
    // Badges and image: owned (and equipped), locked below the unlock level, or priced.
    void SetBuyState();
    Engine::Button* GetButton() const;

    void VisitFields(Engine::FieldVisitor& v) override;

protected:
    Settings::PlayerProfile* Profile();

private:
    Engine::Ref<Settings::PlayerProfile> playerProfile;
};

// A character of the shop, named after its catalogue name; Maria, whom only the shop sells,
// included.
class ConfiguratorCharacter : public ShopTile {
public:
    std::string CharacterName;
    UI::CharacterRarity CharacterRarity = UI::CharacterRarity::Common;

    Character::Character* GetCharacter();
    const std::string& ItemName() const override { return CharacterName; }
    bool IsBought() override;
    bool IsEquipped() override;
    bool HasItem() override { return GetCharacter() != nullptr; }
    ShopPrices Prices() override;
    PurchaseResult Buy(Settings::CoinType currency) override;
    void AnnounceSelection() override;

    void VisitFields(Engine::FieldVisitor& v) override;

private:
    Engine::Ref<Character::Character> character;
};

class ConfiguratorWeapon : public ShopTile {
public:
    std::string WeaponName;

    Weapons::Weapon* GetWeapon();
    const std::string& ItemName() const override { return WeaponName; }
    bool IsBought() override;
    bool IsEquipped() override;
    bool HasItem() override { return GetWeapon() != nullptr; }
    ShopPrices Prices() override;
    PurchaseResult Buy(Settings::CoinType currency) override;
    void AnnounceSelection() override;

    void VisitFields(Engine::FieldVisitor& v) override;

private:
    Engine::Ref<Weapons::Weapon> weapon;
};

class BuyPanel;

// The row of tiles of one shop window: a click selects a tile (an owned one becomes the choice
// for the next match; another one is offered by the purchase panel). Shown, it opens on the
// current choice. The detail text shows the selected item's figures with their units.
class ShopListView : public Engine::Component {
public:
    Engine::Ref<Engine::SceneObject> Tiles;  // their parent
    Engine::Ref<UI::BuyPanel> BuyPanel;
    Engine::Ref<Engine::Text> ItemNameText;
    Engine::Ref<Engine::Text> DetailText;

    const std::vector<Engine::Ref<ShopTile>>& TileList() const { return tiles; }
    ShopTile* Selected() const;
    void Select(ShopTile* tile);
    // Every tile's look again (after a purchase or a balance change).
    void RefreshTiles();

    void VisitFields(Engine::FieldVisitor& v) override;
    void Start() override;
    void OnEnable() override;
    void OnDestroy() override;

protected:
    virtual std::string CurrentChoice() = 0;  // the selected item's name, "" for none
    virtual const char* DefaultChoice() const = 0;
    virtual std::string Details(ShopTile& tile) = 0;

private:
    void Collect();
    void BalanceChanged(Settings::CoinType, int);

    std::vector<Engine::Ref<ShopTile>> tiles;
    std::vector<std::pair<Engine::Ref<Engine::Button>, uint64_t>> clicks;
    Engine::Ref<Settings::PlayerProfile> profile;
    bool collected = false;
};

class CharacterListView : public ShopListView {
protected:
    std::string CurrentChoice() override;
    const char* DefaultChoice() const override { return "Bob"; }
    std::string Details(ShopTile& tile) override;
};

class WeaponListView : public ShopListView {
protected:
    std::string CurrentChoice() override;
    const char* DefaultChoice() const override { return "Big Boy"; }
    std::string Details(ShopTile& tile) override;
};

// The purchase panel of a shop window. Buy buttons that cannot sell are disabled and the reason
// shown beside them; a hard-coin purchase asks for confirmation first. Refusals show a notice
// and return; nothing here throws.
class BuyPanel : public Engine::Component {
public:
    Engine::Ref<Engine::SceneObject> Panel;  // hidden for an owned item
    Engine::Ref<Engine::Text> CostText;
    Engine::Ref<Engine::Text> HardCoinsCostText;
    Engine::Ref<Engine::Text> LevelText;
    Engine::Ref<Engine::Text> ReasonText;
    Engine::Ref<Engine::Button> SoftButton;
    Engine::Ref<Engine::Button> HardButton;
    Engine::Ref<Engine::SceneObject> ConfirmPanel;
    Engine::Ref<Engine::Text> ConfirmText;
    Engine::Ref<Engine::Button> ConfirmButton;
    Engine::Ref<Engine::Button> CancelButton;
    Engine::Ref<Engine::Text> NoticeText;
    Engine::Ref<ShopListView> ListView;

    void SetSelected(ShopTile* tile);
    ShopTile* SelectedItem() const { return selectedItem.Get(); }
    void Refresh();
    PurchaseResult BuyBySoftCoins();
    // Opens the confirmation; ConfirmHardPurchase sells.
    void BuyByHardCoins();
    PurchaseResult ConfirmHardPurchase();
    void CancelHardPurchase();
    bool IsConfirming() const;

    void VisitFields(Engine::FieldVisitor& v) override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    PurchaseResult Sell(Settings::CoinType currency);
    void BuyBySoftCoinsClicked();
    void ConfirmClicked();
    void Notice(const std::string& text);

    Engine::Ref<ShopTile> selectedItem;
};

}  // namespace Development::UI
