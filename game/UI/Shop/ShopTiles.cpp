/*
 * Runs the shop window: tiles that stand for catalogue items by name, a list that selects one of
 * them, and a panel that sells the selected one. A click on a tile reaches ShopListView::Select,
 * which marks the tile, announces an owned item as the choice, redraws the tiles and hands the
 * tile to BuyPanel. BuyPanel sells through the tile's Buy, then refreshes the list and itself; a
 * change of coin balance triggers the same redraw. Ownership, prices and level are asked for again
 * on each redraw instead of being kept in the tiles.
 */
#include "UI/Shop/ShopTiles.h"

#include <fmt/format.h>

#include "Character/Character.h"
#include "Character/ICharacterRepository.h"
#include "Character/Repositories/CharacterRepositories.h"
#include "Events/EventManager.h"
#include "Managers/CharacterService.h"
#include "Managers/GameManager.h"
#include "Managers/WeaponService.h"
#include "Settings/PlayerProfile.h"
#include "UI/Preview/ItemPortraits.h"
#include "Weapons/IWeaponRepository.h"
#include "Weapons/Repositories/WeaponRepositories.h"
#include "Weapons/Weapon.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Development::UI {

namespace {

using Settings::CoinType;

// Returns the first match in the folder, or null. The pointer leads to the component on the loaded
// template itself; nothing is instantiated.
template <class T>
T* TemplateNamed(Engine::Runtime& runtime, const char* folder, const std::string& name) {
    for (Engine::SceneObject* t : runtime.Resources().LoadAllTemplates(folder))
        if (T* item = t->GetComponent<T>(); item && item->Name == name) return item;
    return nullptr;
}

void Show(const Engine::Ref<Engine::SceneObject>& object, bool state) {
    // An object already in the wanted state is left alone, so repeated refreshes make no needless
    // SetActive calls. An empty reference is skipped, which makes each panel optional.
    if (object && object->ActiveSelf() != state) object->SetActive(state);
}

// A repository value for the detail text; none when the repository or the name is missing.
template <class Repository>
auto Figure(const std::string& name, decltype(std::declval<Repository>().ValueOf("")) fallback) {
    // The try block is the whole body of the if, so a throw ends at the same fallback as a null
    // repository.
    if (Repository* repository = Repository::Instance()) try {
            return repository->ValueOf(name);
        } catch (const std::exception&) {
        }
    return fallback;
}

// Seconds and other real figures with a point, at most two decimals ("0.4", "1.25").
std::string Real(float value) {
    // For a finite value the text always holds a point, which stops the loop: "0.40" becomes
    // "0.4", while "10.00" becomes "10." and then "10", keeping the zero before the point.
    std::string text = fmt::format("{:.2f}", value);
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text;
}

}  // namespace

const char* RarityName(CharacterRarity rarity) {
    switch (rarity) {
        case CharacterRarity::Common: return "Common";
        case CharacterRarity::Rare: return "Rare";
        case CharacterRarity::Epic: return "Epic";
        case CharacterRarity::Legendary: return "Legendary";
    }
    return "Common";
}

// ---- ShopTile ----

void ShopTile::VisitFields(Engine::FieldVisitor& v) {
    v("PricePanel", PricePanel);
    v("PriceText", PriceText);
    v("LockPanel", LockPanel);
    v("LevelText", LevelText);
    v("OwnedBadge", OwnedBadge);
    v("EquippedBadge", EquippedBadge);
    v("ItemImage", ItemImage);
    v("NameText", NameText);
}

Settings::PlayerProfile* ShopTile::Profile() {
    // Looked up on first use and again whenever the reference is empty, so a profile that appears
    // later is still found.
    if (!playerProfile)
        playerProfile = Engine::Ref<Settings::PlayerProfile>(GetRuntime().FindObjectOfType<Settings::PlayerProfile>());
    return playerProfile.Get();
}

bool ShopTile::IsLevelEnough() {
    Settings::PlayerProfile* profile = Profile();
    // A missing profile counts as a level that is too low, so an unowned tile then shows its lock.
    return profile && profile->GetPlayerLevel() >= Prices().AvailableFromLevel;
}

Engine::Button* ShopTile::GetButton() const { return Host().GetComponent<Engine::Button>(); }

// Redraws the tile from the current state. For a known item exactly one of the four panels is
// shown: an owned item gets one of the badges, an unowned one the lock or the price. An unowned
// item that opens at level 5 shows the lock to a player of level 4 and the price from level 5 on.
void ShopTile::SetBuyState() {
    if (NameText) NameText->SetText(ItemName());
    if (!HasItem()) {
        // Nothing of that name in the catalogue: no price, no level, no badge; the image stays.
        for (const auto* badge : {&OwnedBadge, &EquippedBadge, &LockPanel, &PricePanel}) Show(*badge, false);
        return;
    }
    const bool owned = IsBought();
    const ShopPrices prices = Prices();
    const bool levelEnough = IsLevelEnough();
    Show(OwnedBadge, owned && !IsEquipped());
    Show(EquippedBadge, owned && IsEquipped());
    Show(LockPanel, !owned && !levelEnough);
    Show(PricePanel, !owned && levelEnough);
    if (PriceText) PriceText->SetText(std::to_string(prices.SoftCost));
    if (LevelText) LevelText->SetText("Level " + std::to_string(prices.AvailableFromLevel));
    if (ItemImage) {
        // The tile kinds are told apart by type here; whatever is not a weapon tile is drawn as a
        // character.
        const auto kind = dynamic_cast<const ConfiguratorWeapon*>(this) ? PortraitKind::Weapon : PortraitKind::Character;
        ItemPortraits::Show(GetRuntime(), *ItemImage, kind, ItemName());  // unknown or no window: as it was
        // Only the alpha is written, so an unowned item looks half transparent while its tint
        // stays as it was.
        ItemImage->Color.a = owned ? 1.0f : 0.5f;
    }
}

// ---- ConfiguratorCharacter ----

void ConfiguratorCharacter::VisitFields(Engine::FieldVisitor& v) {
    ShopTile::VisitFields(v);
    v("CharacterName", CharacterName);
    v("CharacterRarity", CharacterRarity);
}

// Keeps the template it found, because one redraw asks for it several times. A name that was not
// found is searched for again on each call.
Character::Character* ConfiguratorCharacter::GetCharacter() {
    // Looked up again when the tile was pointed at another name.
    if (!character || character->Name != CharacterName)
        character = Engine::Ref<Character::Character>(TemplateNamed<Character::Character>(GetRuntime(), "Characters", CharacterName));
    return character.Get();
}

bool ConfiguratorCharacter::IsBought() {
    Character::Character* c = GetCharacter();
    return c && Managers::CharacterService::IsCharacterBought(GetRuntime(), *c);
}

bool ConfiguratorCharacter::IsEquipped() {
    auto* manager = Managers::GameManager::Instance();
    Character::Character* selected = manager ? manager->CharacterRepository().GetSelectedCharacter() : nullptr;
    return selected && selected->Name == CharacterName;  // by name, never by identity
}

ShopPrices ConfiguratorCharacter::Prices() {
    Character::Character* c = GetCharacter();
    // A name without a template gives default prices, whose Known is false, so the item counts as
    // having no price.
    return c ? ReadPrices(GetRuntime(), *c) : ShopPrices{};
}

PurchaseResult ConfiguratorCharacter::Buy(CoinType currency) {
    Settings::PlayerProfile* profile = Profile();
    // NoItem also covers a missing profile: with no balance to charge, no sale is tried.
    if (!profile) return PurchaseResult::NoItem;
    return BuyCharacter(GetRuntime(), *profile, GetCharacter(), currency);
}

void ConfiguratorCharacter::AnnounceSelection() {
    // An unowned item raises no event, so clicking its tile shows its details without changing the
    // player's selection.
    if (Character::Character* c = GetCharacter(); c && IsBought()) Events::EventManager::OnCharacterSelected.Invoke(c);
}

// ---- ConfiguratorWeapon ----

void ConfiguratorWeapon::VisitFields(Engine::FieldVisitor& v) {
    ShopTile::VisitFields(v);
    v("WeaponName", WeaponName);
}

Weapons::Weapon* ConfiguratorWeapon::GetWeapon() {
    // Follows the same caching rule as GetCharacter: a changed WeaponName takes effect on the next
    // call.
    if (!weapon || weapon->Name != WeaponName)
        weapon = Engine::Ref<Weapons::Weapon>(TemplateNamed<Weapons::Weapon>(GetRuntime(), "Weapons", WeaponName));
    return weapon.Get();
}

bool ConfiguratorWeapon::IsBought() { return Managers::WeaponService::IsWeaponBought(GetRuntime(), GetWeapon()); }

bool ConfiguratorWeapon::IsEquipped() {
    auto* manager = Managers::GameManager::Instance();
    Weapons::Weapon* selected = manager ? manager->WeaponRepository().GetSelectedWeapon() : nullptr;
    return selected && selected->Name == WeaponName;
}

ShopPrices ConfiguratorWeapon::Prices() {
    Weapons::Weapon* w = GetWeapon();
    return w ? ReadPrices(GetRuntime(), *w) : ShopPrices{};
}

PurchaseResult ConfiguratorWeapon::Buy(CoinType currency) {
    Settings::PlayerProfile* profile = Profile();
    if (!profile) return PurchaseResult::NoItem;
    return BuyWeapon(GetRuntime(), *profile, GetWeapon(), currency);
}

void ConfiguratorWeapon::AnnounceSelection() {
    if (Weapons::Weapon* w = GetWeapon(); w && IsBought()) Events::EventManager::OnWeaponSelected.Invoke(w);
}

// ---- ShopListView ----

void ShopListView::VisitFields(Engine::FieldVisitor& v) {
    v("Tiles", Tiles);
    v("BuyPanel", BuyPanel);
    v("ItemNameText", ItemNameText);
    v("DetailText", DetailText);
}

// Does its work once. It gathers the tiles among the direct children of Tiles, or of this object
// when Tiles is unset, and subscribes to their buttons and to both coin balances. Children without
// a ShopTile are passed over, and deeper levels are not searched.
void ShopListView::Collect() {
    if (collected) return;
    collected = true;
    Engine::SceneObject& parent = Tiles ? *Tiles : Host();
    for (size_t i = 0; i < parent.ChildCount(); ++i) {
        Engine::SceneObject* child = parent.Child(i);
        auto* tile = child->GetComponent<ShopTile>();
        if (!tile) continue;
        tiles.emplace_back(tile);
        if (Engine::Button* button = tile->GetButton()) {
            // The lambda captures references and resolves them at click time: an empty list
            // reference ends the click there, and an empty tile reference reaches Select as null,
            // which ignores it.
            Engine::Ref<ShopTile> target(tile);
            Engine::Ref<ShopListView> self(this);
            const uint64_t id = button->OnClick.AddListener([self, target] {
                if (ShopListView* view = self.Get()) view->Select(target.Get());
            });
            // A lambda listener is removed by its id, so the id is kept with its button for
            // OnDestroy.
            clicks.emplace_back(Engine::Ref<Engine::Button>(button), id);
        }
    }
    // This is the one place that subscribes, so balance changes reach the list only if the profile
    // exists when Collect runs.
    if (auto* found = GetRuntime().FindObjectOfType<Settings::PlayerProfile>()) {
        profile = Engine::Ref<Settings::PlayerProfile>(found);
        found->SoftBalanceChanged.AddListener({this, &ShopListView::BalanceChanged});
        found->HardBalanceChanged.AddListener({this, &ShopListView::BalanceChanged});
    }
}

void ShopListView::Start() {
    Collect();
    // An OnEnable that came before Collect returned without selecting anything, so the opening
    // selection is made here.
    OnEnable();
}

void ShopListView::OnDestroy() {
    for (auto& [button, id] : clicks)
        if (button) button->OnClick.RemoveListener(id);
    clicks.clear();
    if (auto* p = profile.Get()) {
        p->SoftBalanceChanged.RemoveListener({this, &ShopListView::BalanceChanged});
        p->HardBalanceChanged.RemoveListener({this, &ShopListView::BalanceChanged});
    }
}

// Serves both balances and ignores the arguments, because the redraw reads everything it needs
// from the profile again.
void ShopListView::BalanceChanged(CoinType, int) {
    RefreshTiles();
    if (BuyPanel) BuyPanel->Refresh();
}

void ShopListView::OnEnable() {
    if (!collected) return;  // the first frame collects, then opens
    // Open on the current choice, else the default item, else the first tile.
    const std::string choice = CurrentChoice();
    // The names are tried in order and the first match is kept, since `!open` blocks later ones.
    // With "B" as the choice and "A" as the default, the tile for "B" opens even if "A" stands
    // first in the list. An empty choice is skipped by the `*name` test.
    ShopTile* open = nullptr;
    for (const char* name : {choice.c_str(), DefaultChoice()})
        for (auto& tile : tiles)
            if (!open && tile && *name && tile->ItemName() == name) open = tile.Get();
    if (!open && !tiles.empty()) open = tiles.front().Get();
    Select(open);
}

// The selection lives in the tiles' IsSelected flags, and Select sets every one of them in a
// single pass, which clears the previous tile. Null means that no tile has been selected.
ShopTile* ShopListView::Selected() const {
    for (auto& tile : tiles)
        if (tile && tile->IsSelected) return tile.Get();
    return nullptr;
}

void ShopListView::RefreshTiles() {
    for (auto& tile : tiles)
        if (tile) tile->SetBuyState();
}

void ShopListView::Select(ShopTile* tile) {
    if (!tile || !tile->HasItem()) return;  // the current choice stays
    for (auto& t : tiles)
        if (t) t->IsSelected = t.Get() == tile;
    if (ItemNameText) ItemNameText->SetText(tile->ItemName());
    if (DetailText) DetailText->SetText(Details(*tile));
    // Comes before RefreshTiles so that a selection changed by the event's listeners shows in the
    // badges at once.
    tile->AnnounceSelection();  // an owned item becomes the choice for the next match
    RefreshTiles();
    if (BuyPanel) BuyPanel->SetSelected(tile);
}

std::string CharacterListView::CurrentChoice() {
    auto* manager = Managers::GameManager::Instance();
    Character::Character* c = manager ? manager->CharacterRepository().GetSelectedCharacter() : nullptr;
    // The empty string stands for no manager or no selection; OnEnable then moves on to the
    // default item.
    return c ? c->Name : "";
}

std::string CharacterListView::Details(ShopTile& tile) {
    using namespace Character::Repositories;
    auto* character = dynamic_cast<ConfiguratorCharacter*>(&tile);
    const std::string& name = tile.ItemName();
    // Fire is asked first, so a character with both immunities is shown as "FIRE".
    const char* immunity = Figure<CharacterFireImmunityRepository>(name, false)     ? "FIRE"
                           : Figure<CharacterPoisonImmunityRepository>(name, false) ? "POISON"
                                                                                    : "NO";
    return fmt::format("{}\nImmunity: {}", character ? RarityName(character->CharacterRarity) : "Common", immunity);
}

std::string WeaponListView::CurrentChoice() {
    auto* manager = Managers::GameManager::Instance();
    Weapons::Weapon* w = manager ? manager->WeaponRepository().GetSelectedWeapon() : nullptr;
    return w ? w->Name : "";
}

std::string WeaponListView::Details(ShopTile& tile) {
    using namespace Weapons::Repositories;
    const std::string& name = tile.ItemName();
    // A figure that can't be read prints as 0. Fire rate and reload time pass through Real, so 1.5
    // seconds reads "1.5" and not "1.50".
    return fmt::format("Range: {} m\nFire rate: {} s between shots\nDamage: {} per hit\nMagazine: {} shots\nReload: {} s",
                       Figure<WeaponRangeRepository>(name, 0), Real(Figure<WeaponFireRateRepository>(name, 0.0f)),
                       Figure<WeaponDamageRepository>(name, 0), Figure<WeaponBulletsInHolderRepository>(name, 0),
                       Real(Figure<WeaponReloadTimeRepository>(name, 0.0f)));
}

// ---- BuyPanel ----

void BuyPanel::VisitFields(Engine::FieldVisitor& v) {
    v("Panel", Panel);
    v("CostText", CostText);
    v("HardCoinsCostText", HardCoinsCostText);
    v("LevelText", LevelText);
    v("ReasonText", ReasonText);
    v("SoftButton", SoftButton);
    v("HardButton", HardButton);
    v("ConfirmPanel", ConfirmPanel);
    v("ConfirmText", ConfirmText);
    v("ConfirmButton", ConfirmButton);
    v("CancelButton", CancelButton);
    v("NoticeText", NoticeText);
    v("ListView", ListView);
}

void BuyPanel::Start() {
    if (SoftButton) SoftButton->OnClick.AddListener(this, &BuyPanel::BuyBySoftCoinsClicked);
    if (HardButton) HardButton->OnClick.AddListener(this, &BuyPanel::BuyByHardCoins);
    if (ConfirmButton) ConfirmButton->OnClick.AddListener(this, &BuyPanel::ConfirmClicked);
    if (CancelButton) CancelButton->OnClick.AddListener(this, &BuyPanel::CancelHardPurchase);
    // Stays hidden until BuyByHardCoins opens it, so a purchase with hard coins takes two clicks.
    Show(ConfirmPanel, false);
}

// An open question is dropped with the panel, so it isn't still waiting when the panel comes back.
void BuyPanel::OnDisable() { Show(ConfirmPanel, false); }

// Mirrors Start pair by pair: a listener added there needs its removal here, or a button that
// outlives the panel would keep a listener to a destroyed object.
void BuyPanel::OnDestroy() {
    if (SoftButton) SoftButton->OnClick.RemoveListener(this, &BuyPanel::BuyBySoftCoinsClicked);
    if (HardButton) HardButton->OnClick.RemoveListener(this, &BuyPanel::BuyByHardCoins);
    if (ConfirmButton) ConfirmButton->OnClick.RemoveListener(this, &BuyPanel::ConfirmClicked);
    if (CancelButton) CancelButton->OnClick.RemoveListener(this, &BuyPanel::CancelHardPurchase);
}

void BuyPanel::SetSelected(ShopTile* tile) {
    selectedItem = Engine::Ref<ShopTile>(tile);
    // The question must not outlast a change of item: Sell takes whatever is selected at that
    // moment, so a confirmation worded for the old item would buy the new one.
    Show(ConfirmPanel, false);
    Notice("");
    Refresh();
}

bool BuyPanel::IsConfirming() const { return ConfirmPanel && ConfirmPanel->ActiveSelf(); }

// Shows the panel only for a known item that is not owned yet, and judges the two buttons
// separately: soft coins need both level and balance, hard coins only the balance. This only
// steers the display; the buy functions test everything again at the sale.
void BuyPanel::Refresh() {
    ShopTile* tile = selectedItem.Get();
    const bool offered = tile && tile->HasItem() && !tile->IsBought();
    Show(Panel, offered);
    if (!offered) return;
    const ShopPrices prices = tile->Prices();
    auto* profile = GetRuntime().FindObjectOfType<Settings::PlayerProfile>();
    const int soft = profile ? profile->SoftCoins() : 0;
    const int hard = profile ? profile->HardCoins() : 0;
    const bool levelEnough = tile->IsLevelEnough();
    if (CostText) CostText->SetText(std::to_string(prices.SoftCost));
    if (HardCoinsCostText) HardCoinsCostText->SetText(std::to_string(prices.HardCost));
    if (LevelText) LevelText->SetText("Level " + std::to_string(prices.AvailableFromLevel));
    const bool softPossible = prices.Known && levelEnough && soft >= prices.SoftCost;
    const bool hardPossible = prices.Known && hard >= prices.HardCost;
    if (SoftButton) SoftButton->SetInteractable(softPossible);
    if (HardButton) HardButton->SetInteractable(hardPossible);
    // At most one of the first three reasons is chosen, and the shortage of hard coins is added
    // after it. With 200 of 500 soft coins and 10 of 40 hard coins, at a sufficient level, the
    // text is "Not enough soft coins · Not enough hard coins"; if only the hard coins fall short,
    // it has no separator.
    std::string reason;
    if (!prices.Known)
        reason = "Not for sale";
    else if (!levelEnough)
        reason = fmt::format("Soft coins from level {}; hard coins now", prices.AvailableFromLevel);
    else if (!softPossible)
        reason = "Not enough soft coins";
    if (!hardPossible && prices.Known) reason += std::string(reason.empty() ? "" : " · ") + "Not enough hard coins";
    if (ReasonText) ReasonText->SetText(reason);
}

void BuyPanel::Notice(const std::string& text) {
    if (NoticeText) NoticeText->SetText(text);
}

// Both currencies are sold through here. Tiles and panel are refreshed whatever the result: after
// a sale the panel hides because the item is now owned, and after a refusal the notice keeps the
// reason, since Refresh leaves NoticeText alone.
PurchaseResult BuyPanel::Sell(CoinType currency) {
    ShopTile* tile = selectedItem.Get();
    const PurchaseResult result = tile ? tile->Buy(currency) : PurchaseResult::NoItem;
    Notice(PurchaseNotice(result, currency));
    if (ListView) ListView->RefreshTiles();
    Refresh();
    return result;
}

PurchaseResult BuyPanel::BuyBySoftCoins() { return Sell(CoinType::Soft); }
void BuyPanel::BuyBySoftCoinsClicked() { BuyBySoftCoins(); }

// Spends nothing: it words the question from the item's current hard price and opens it. The sale
// waits for ConfirmHardPurchase, and CancelHardPurchase closes the question without a change.
void BuyPanel::BuyByHardCoins() {
    ShopTile* tile = selectedItem.Get();
    if (!tile) return;
    if (ConfirmText)
        ConfirmText->SetText(fmt::format("Buy {} for {} hard coins?", tile->ItemName(), tile->Prices().HardCost));
    Show(ConfirmPanel, true);
}

PurchaseResult BuyPanel::ConfirmHardPurchase() {
    // Closed before the sale, so IsConfirming is already false while the purchase raises its
    // events.
    Show(ConfirmPanel, false);
    return Sell(CoinType::Hard);
}
void BuyPanel::ConfirmClicked() { ConfirmHardPurchase(); }

void BuyPanel::CancelHardPurchase() { Show(ConfirmPanel, false); }

THICKET_COMPONENT(ConfiguratorCharacter)
THICKET_COMPONENT(ConfiguratorWeapon)
THICKET_COMPONENT(CharacterListView)
THICKET_COMPONENT(WeaponListView)
THICKET_COMPONENT(BuyPanel)

}  // namespace Development::UI
