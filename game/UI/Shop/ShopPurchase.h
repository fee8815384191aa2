#pragma once
#include <string>

#include "Settings/CoinType.h"

namespace Engine {
class Runtime;
}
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

// What the shop asks of a character or weapon, read from the repositories at the moment of the
// question (a remote price that arrives later is the one shown and charged). Costs below 0 read
// as 0; a name the repositories do not know has no price and cannot be sold.
struct ShopPrices {
    bool Known = false;
    int SoftCost = 0;
    int HardCost = 0;
    int AvailableFromLevel = 0;
};

ShopPrices ReadPrices(Engine::Runtime& runtime, const Character::Character& character);
ShopPrices ReadPrices(Engine::Runtime& runtime, const Weapons::Weapon& weapon);

enum class PurchaseResult { Bought, NoItem, AlreadyOwned, NoPrice, LevelTooLow, NotEnoughCoins };

// The notice shown for a refused purchase ("" for Bought).
std::string PurchaseNotice(PurchaseResult result, Settings::CoinType currency);

// Sells the item for `currency`. Refuses, spending nothing, when there is no item, it is owned
// already, it has no price, or (soft coins only) the player level is below its unlock level, or
// the balance is below the price. A sale takes the price and adds the item to the owned list in
// one commit of the preference store, so a game killed at any moment keeps both or neither;
// then the item becomes the selection (OnCharacterSelected / OnWeaponSelected) and the
// movement is reported to analytics as "buy/character/<name>" or "buy/weapon/<name>".
PurchaseResult BuyCharacter(Engine::Runtime& runtime, Settings::PlayerProfile& profile, Character::Character* character,
                            Settings::CoinType currency);
PurchaseResult BuyWeapon(Engine::Runtime& runtime, Settings::PlayerProfile& profile, Weapons::Weapon* weapon,
                         Settings::CoinType currency);

}  // namespace Development::UI
