/*
 * Reads the live prices of a character or weapon and carries out its sale. Both buy functions run
 * the same sequence: refuse a null or owned item, read the prices once, let Check decide, then add
 * the item to the owned list, take the coins, raise the selection event and report to analytics.
 * Every refusal is returned before the first of these changes.
 */
#include "UI/Shop/ShopPurchase.h"

#include <algorithm>

#include "Character/Character.h"
#include "Character/Repositories/CharacterRepositories.h"
#include "Events/EventManager.h"
#include "Managers/CharacterService.h"
#include "Managers/WeaponService.h"
#include "Services/Analytics/AnalyticsManager.h"
#include "Settings/PlayerProfile.h"
#include "Weapons/Repositories/WeaponRepositories.h"
#include "Weapons/Weapon.h"

namespace Development::UI {

namespace {

using Settings::CoinType;

// A repository that is missing or does not know the name leaves `known` false.
template <class Repository>
int Read(const std::string& name, bool& known) {
    Repository* repository = Repository::Instance();
    if (!repository) {
        known = false;
        return 0;
    }
    try {
        // The floor of 0 lets Pay and Report negate the price without overflow, and keeps a sale
        // from adding coins.
        return std::max(0, repository->ValueOf(name));
    } catch (const std::exception&) {
        known = false;
        return 0;
    }
}

// Spends `price` of `currency` with the owned-list change already pending in the store: the
// profile's write is the one commit of both.
void Pay(Settings::PlayerProfile& profile, CoinType currency, int price) {
    profile.IncreaseCoins(currency, -price);  // price is 0..INT_MAX: the negation cannot overflow
}

// Bought here means only that nothing stands in the way; no coins have moved yet. The order of the
// tests decides which refusal is reported: with soft coins, a level that is too low comes ahead of
// a balance that is too small. A balance equal to the price is enough, so 100 coins buy an item
// that costs 100.
PurchaseResult Check(Settings::PlayerProfile& profile, const ShopPrices& prices, CoinType currency) {
    if (!prices.Known) return PurchaseResult::NoPrice;
    if (currency == CoinType::Soft && profile.GetPlayerLevel() < prices.AvailableFromLevel)
        return PurchaseResult::LevelTooLow;
    const int balance = currency == CoinType::Soft ? profile.SoftCoins() : profile.HardCoins();
    const int price = currency == CoinType::Soft ? prices.SoftCost : prices.HardCost;
    return balance < price ? PurchaseResult::NotEnoughCoins : PurchaseResult::Bought;
}

// The amount is sent as a negative number, so a price of 250 is reported as -250. Without an
// analytics instance the sale stands and goes unreported.
void Report(CoinType currency, const std::string& itemId, int price) {
    auto* analytics = Services::Analytics::AnalyticsManager::Instance();
    if (!analytics) return;
    if (currency == CoinType::Soft)
        analytics->Event_SoftCurrency("buy", itemId, -price);
    else
        analytics->Event_HardCurrency("buy", itemId, -price);
}

}  // namespace

namespace {

// The three live figures of one item, from its kind's three repositories.
template <class SoftCost, class HardCost, class OpenLevel>
ShopPrices ReadPricesOf(const std::string& name) {
    ShopPrices prices;
    // Starts true and can only be cleared by the three reads, so one missing figure makes the item
    // unsellable even when the other two were found.
    prices.Known = true;
    prices.SoftCost = Read<SoftCost>(name, prices.Known);
    prices.HardCost = Read<HardCost>(name, prices.Known);
    prices.AvailableFromLevel = Read<OpenLevel>(name, prices.Known);
    return prices;
}

}  // namespace

ShopPrices ReadPrices(Engine::Runtime&, const Character::Character& character) {
    using namespace Character::Repositories;
    return ReadPricesOf<CharacterSoftCostRepository, CharacterHardCostRepository, CharacterOpenLevelRepository>(
        character.Name);
}

ShopPrices ReadPrices(Engine::Runtime&, const Weapons::Weapon& weapon) {
    using namespace Weapons::Repositories;
    return ReadPricesOf<WeaponSoftCostRepository, WeaponHardCostRepository, WeaponOpenLevelRepository>(weapon.Name);
}

std::string PurchaseNotice(PurchaseResult result, CoinType currency) {
    switch (result) {
        case PurchaseResult::Bought: return "";
        case PurchaseResult::NoItem: return "Nothing is selected";
        case PurchaseResult::AlreadyOwned: return "Already yours";
        case PurchaseResult::NoPrice: return "Not for sale";
        case PurchaseResult::LevelTooLow: return "Your level is too low";
        case PurchaseResult::NotEnoughCoins:
            return currency == CoinType::Soft ? "Not enough soft coins" : "Not enough hard coins";
    }
    return "";
}

PurchaseResult BuyCharacter(Engine::Runtime& runtime, Settings::PlayerProfile& profile, Character::Character* character,
                            CoinType currency) {
    if (!character) return PurchaseResult::NoItem;
    if (Managers::CharacterService::IsCharacterBought(runtime, *character)) return PurchaseResult::AlreadyOwned;
    const ShopPrices prices = ReadPrices(runtime, *character);
    const PurchaseResult verdict = Check(profile, prices, currency);
    if (verdict != PurchaseResult::Bought) return verdict;
    const int price = currency == CoinType::Soft ? prices.SoftCost : prices.HardCost;
    // Must come before Pay, whose write commits this change too; the other way round, the coins
    // could be stored as spent without the item.
    Managers::CharacterService::AddBoughtCharacter(runtime, *character);
    Pay(profile, currency, price);
    // Raised after the payment, so listeners find the item owned and the price taken.
    Events::EventManager::OnCharacterSelected.Invoke(character);
    Report(currency, "buy/character/" + character->Name, price);
    return PurchaseResult::Bought;
}

// Mirrors BuyCharacter step by step; a change to the order of checks or writes there belongs here
// as well.
PurchaseResult BuyWeapon(Engine::Runtime& runtime, Settings::PlayerProfile& profile, Weapons::Weapon* weapon,
                         CoinType currency) {
    if (!weapon) return PurchaseResult::NoItem;
    if (Managers::WeaponService::IsWeaponBought(runtime, weapon)) return PurchaseResult::AlreadyOwned;
    const ShopPrices prices = ReadPrices(runtime, *weapon);
    const PurchaseResult verdict = Check(profile, prices, currency);
    if (verdict != PurchaseResult::Bought) return verdict;
    const int price = currency == CoinType::Soft ? prices.SoftCost : prices.HardCost;
    Managers::WeaponService::AddBoughtWeapon(runtime, *weapon);
    Pay(profile, currency, price);
    Events::EventManager::OnWeaponSelected.Invoke(weapon);
    Report(currency, "buy/weapon/" + weapon->Name, price);
    return PurchaseResult::Bought;
}

}  // namespace Development::UI
