// Purchases in the shop: what refuses without spending, what one sale writes (balance, owned
// list, selection, analytics), prices read live, and a game killed during a sale.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "../ads/AdsWorld.h"
#include "Character/Character.h"
#include "Character/Repositories/CharacterRepositories.h"
#include "Events/EventManager.h"
#include "Managers/CharacterService.h"
#include "Managers/WeaponService.h"
#include "Settings/PlayerProfile.h"
#include "UI/Shop/ShopPurchase.h"
#include "Weapons/Repositories/WeaponRepositories.h"
#include "Weapons/Weapon.h"
#include "engine/core/Runtime.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/PreferenceStore.h"
#include "support/TestSupport.h"

using namespace Development;
using Settings::CoinType;
using UI::PurchaseResult;

namespace {

template <class T>
T* Named(Engine::Runtime& runtime, const char* folder, const std::string& name) {
    for (Engine::SceneObject* t : runtime.Resources().LoadAllTemplates(folder))
        if (T* item = t->GetComponent<T>(); item && item->Name == name) return item;
    return nullptr;
}

// The lowest exp total of a player level.
int ExpOfLevel(int level) {
    int exp = 0;
    while (Settings::PlayerProfile::GetLevelByExp(exp) < level) ++exp;
    return exp;
}

struct Selections {
    Selections() {
        Events::EventManager::OnCharacterSelected.AddListener({this, &Selections::Character});
        Events::EventManager::OnWeaponSelected.AddListener({this, &Selections::Weapon});
    }
    ~Selections() {
        Events::EventManager::OnCharacterSelected.RemoveListener({this, &Selections::Character});
        Events::EventManager::OnWeaponSelected.RemoveListener({this, &Selections::Weapon});
    }
    void Character(Character::Character* c) { names.push_back(c ? c->Name : "none"); }
    void Weapon(Weapons::Weapon* w) { names.push_back(w ? w->Name : "none"); }
    std::vector<std::string> names;
};

}  // namespace

// The shipped prices: Wesson 600 soft / 15 hard from level 2; Frank 500 / 10 from level 2;
// Maria 2200 / 40 from level 7. A fresh player owns Bob, Mabel and Big Boy.
TEST(ShopPurchase, ATableOfCoinsLevelsCurrenciesAndOwnershipGivesTheBalanceTheListTheEventAndTheReport) {
    struct Case {
        const char* item;
        bool weapon;
        CoinType currency;
        int coins;  // of that currency
        int level;
        PurchaseResult result;
        int balanceAfter;
    };
    const Case cases[] = {
        {"Wesson", true, CoinType::Soft, 600, 2, PurchaseResult::Bought, 0},          // exactly the price
        {"Wesson", true, CoinType::Soft, 599, 2, PurchaseResult::NotEnoughCoins, 599},
        {"Wesson", true, CoinType::Soft, 100000, 1, PurchaseResult::LevelTooLow, 100000},
        {"Wesson", true, CoinType::Hard, 15, 1, PurchaseResult::Bought, 0},           // no level gate
        {"Wesson", true, CoinType::Hard, 14, 9, PurchaseResult::NotEnoughCoins, 14},
        {"Big Boy", true, CoinType::Soft, 5000, 9, PurchaseResult::AlreadyOwned, 5000},
        {"Frank", false, CoinType::Soft, 1000, 2, PurchaseResult::Bought, 500},
        {"Mabel", false, CoinType::Hard, 99, 1, PurchaseResult::AlreadyOwned, 99},
        {"Maria", false, CoinType::Hard, 41, 1, PurchaseResult::Bought, 1},
        {"Maria", false, CoinType::Soft, 5000, 6, PurchaseResult::LevelTooLow, 5000},
        {"Maria", false, CoinType::Soft, 2200, 7, PurchaseResult::Bought, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.item) + (c.currency == CoinType::Soft ? " soft " : " hard ") + std::to_string(c.coins) +
                     " at level " + std::to_string(c.level));
        Testing::AdsWorld w;
        auto* profile = w.rt().FindObjectOfType<Settings::PlayerProfile>();
        ASSERT_NE(profile, nullptr);
        profile->SetPlayerExp(ExpOfLevel(c.level));
        const int otherBefore = c.currency == CoinType::Soft ? profile->HardCoins() : profile->SoftCoins();
        (c.currency == CoinType::Soft ? profile->SetSoftCoins(c.coins) : profile->SetHardCoins(c.coins));
        Managers::CharacterService::GetBoughtCharacterCount(w.rt());  // a fresh install's starters written
        const std::string ownedBefore = c.weapon ? Managers::WeaponService::GetBoughtWeaponString(w.rt())
                                                 : w.rt().GetSystem<Engine::PreferenceStore>()->GetString("BoughtCharacters");
        const size_t reportsBefore = w.Events().size();
        Selections selections;

        PurchaseResult result;
        if (c.weapon) {
            auto* weapon = Named<Weapons::Weapon>(w.rt(), "Weapons", c.item);
            ASSERT_NE(weapon, nullptr);
            result = UI::BuyWeapon(w.rt(), *profile, weapon, c.currency);
        } else {
            auto* character = Named<Character::Character>(w.rt(), "Characters", c.item);
            ASSERT_NE(character, nullptr);
            result = UI::BuyCharacter(w.rt(), *profile, character, c.currency);
        }
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(c.currency == CoinType::Soft ? profile->SoftCoins() : profile->HardCoins(), c.balanceAfter);
        EXPECT_EQ(c.currency == CoinType::Soft ? profile->HardCoins() : profile->SoftCoins(), otherBefore);

        auto& store = *w.rt().GetSystem<Engine::PreferenceStore>();
        const std::string ownedAfter = c.weapon ? Managers::WeaponService::GetBoughtWeaponString(w.rt())
                                                : store.GetString("BoughtCharacters");
        const auto events = w.Events();
        if (result == PurchaseResult::Bought) {
            EXPECT_EQ(ownedAfter, ownedBefore + "," + c.item);
            EXPECT_EQ(selections.names, std::vector<std::string>{c.item});
            ASSERT_EQ(events.size(), reportsBefore + 1);
            const auto& line = events.back();
            EXPECT_EQ(line["name"], c.currency == CoinType::Soft ? "soft_currency" : "hard_currency");
            EXPECT_EQ(line["params"]["category"], "buy");
            EXPECT_EQ(line["params"]["item_id"], std::string("buy/") + (c.weapon ? "weapon/" : "character/") + c.item);
            EXPECT_EQ(line["params"]["value"], std::to_string(c.balanceAfter - c.coins));
            EXPECT_FALSE(store.HasUnsavedChanges()) << "the sale is committed";
        } else {
            EXPECT_EQ(ownedAfter, ownedBefore);
            EXPECT_TRUE(selections.names.empty());
            EXPECT_EQ(events.size(), reportsBefore);
            EXPECT_FALSE(UI::PurchaseNotice(result, c.currency).empty());
        }
    }
}

TEST(ShopPurchase, NoItemRefusesAndTheNoticesNameTheCurrency) {
    Testing::AdsWorld w;
    auto* profile = w.rt().FindObjectOfType<Settings::PlayerProfile>();
    const int soft = profile->SoftCoins();
    EXPECT_EQ(UI::BuyWeapon(w.rt(), *profile, nullptr, CoinType::Soft), PurchaseResult::NoItem);
    EXPECT_EQ(UI::BuyCharacter(w.rt(), *profile, nullptr, CoinType::Hard), PurchaseResult::NoItem);
    EXPECT_EQ(profile->SoftCoins(), soft);
    EXPECT_EQ(UI::PurchaseNotice(PurchaseResult::NotEnoughCoins, CoinType::Soft), "Not enough soft coins");
    EXPECT_EQ(UI::PurchaseNotice(PurchaseResult::NotEnoughCoins, CoinType::Hard), "Not enough hard coins");
}

// Everything of a scene is created before any repository has its first frame: a price read
// then is the designer's default, not 0, and the level gate holds. A price changed later (as
// a remote value would) is the one charged.
TEST(ShopPurchase, TheFirstSessionPriceReadBeforeTheRepositoriesFirstFrameIsTheRealOne) {
    Testing::TempDir folder;
    Testing::TestRuntime t(THICKET_SOURCE_DATA_DIR);
    t.runtime.AddSystem<Engine::DataFolder>(folder.Path());
    t.runtime.AddSystem<Engine::PreferenceStore>(folder.Path());
    t.runtime.Instantiate(t.runtime.Resources().RequireTemplate("Balance\\Repositories"));
    auto* profile = t.runtime.CreateObject("Profile").AddComponent<Settings::PlayerProfile>();
    auto* wesson = Named<Weapons::Weapon>(t.runtime, "Weapons", "Wesson");
    ASSERT_NE(wesson, nullptr);

    // No frame has run: the repository's own current value is still 0.
    ASSERT_EQ(Weapons::Repositories::WeaponSoftCostRepository::Instance()->GetWeaponSoftCost("Wesson"), 0);
    const UI::ShopPrices early = UI::ReadPrices(t.runtime, *wesson);
    EXPECT_TRUE(early.Known);
    EXPECT_EQ(early.SoftCost, 600);
    EXPECT_EQ(early.HardCost, 15);
    EXPECT_EQ(early.AvailableFromLevel, 2);
    profile->SetSoftCoins(10000);
    EXPECT_EQ(UI::BuyWeapon(t.runtime, *profile, wesson, CoinType::Soft), PurchaseResult::LevelTooLow);
    profile->SetHardCoins(14);
    EXPECT_EQ(UI::BuyWeapon(t.runtime, *profile, wesson, CoinType::Hard), PurchaseResult::NotEnoughCoins);

    // A designer's (or a remote) price below 0 reads as 0: a sale never pays the player.
    auto* hard = Weapons::Repositories::WeaponHardCostRepository::Instance();
    ASSERT_NE(hard, nullptr);
    *hard->DefaultField("WessonDefaultHardCost") = -5;
    EXPECT_EQ(UI::ReadPrices(t.runtime, *wesson).HardCost, 0);
    profile->SetHardCoins(3);
    EXPECT_EQ(UI::BuyWeapon(t.runtime, *profile, wesson, CoinType::Hard), PurchaseResult::Bought);
    EXPECT_EQ(profile->HardCoins(), 3);
}

// A game killed during a sale: the preference store reopened afterwards holds the payment and
// the item together. The sale commits once, inside the profile's write of the balance; what the
// disk holds the moment the balance is announced is what a kill right after would leave.
TEST(ShopPurchase, AKillDuringASaleKeepsThePaymentAndTheItemTogether) {
    Testing::TempDir folder;
    Testing::TempDir snapshot;
    {
        Testing::TestRuntime t(THICKET_SOURCE_DATA_DIR);
        t.runtime.AddSystem<Engine::DataFolder>(folder.Path());
        auto& store = t.runtime.AddSystem<Engine::PreferenceStore>(folder.Path());
        t.runtime.Instantiate(t.runtime.Resources().RequireTemplate("Balance\\Repositories"));
        auto* profile = t.runtime.CreateObject("Profile").AddComponent<Settings::PlayerProfile>();
        t.Frames(1);
        profile->SetPlayerExp(ExpOfLevel(3));
        profile->SetSoftCoins(1000);
        bool copied = false;
        profile->SoftBalanceChanged.AddListener([&](CoinType, int) {
            // The game dies here: copy the database as it stands on disk.
            for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
                if (entry.path().filename().string().rfind(Engine::PreferenceStore::DefaultFileName, 0) == 0)
                    std::filesystem::copy_file(entry.path(), snapshot.Path() / entry.path().filename());
            copied = true;
        });
        auto* wesson = Named<Weapons::Weapon>(t.runtime, "Weapons", "Wesson");
        EXPECT_EQ(UI::BuyWeapon(t.runtime, *profile, wesson, CoinType::Soft), PurchaseResult::Bought);
        EXPECT_TRUE(copied);
        EXPECT_FALSE(store.HasUnsavedChanges());
        // Killed: the runtime goes without a quit or any further save.
    }
    for (const auto& where : {folder.Path(), snapshot.Path()}) {
        SCOPED_TRACE(where.string());
        Engine::PreferenceStore reopened(where);
        EXPECT_EQ(reopened.GetInt(Settings::PlayerProfile::PlayerSoftCoinsKey, -1), 400);
        EXPECT_EQ(reopened.GetString(Managers::WeaponService::BoughtWeaponsKey), "Big Boy,Wesson");
    }
}
