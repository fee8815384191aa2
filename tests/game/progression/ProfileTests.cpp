// The player's profile, settings and owned items, kept in the preference store.
#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "Character/Character.h"
#include "Managers/CharacterService.h"
#include "Managers/OwnedItemsList.h"
#include "Managers/WeaponService.h"
#include "Settings/PlayerProfile.h"
#include "Settings/Settings.h"
#include "Weapons/Weapon.h"
#include "engine/platform/PreferenceStore.h"
#include "support/TestSupport.h"

using namespace Development;
using Development::Settings::CoinType;
using Development::Settings::PlayerProfile;

namespace {

// A run of the game on one data folder; a second run on the same folder sees what the first saved.
struct GameRun {
    // The runtime member is already built when this body runs, and the pointers filled in here
    // refer to things that belong to it, so they end with this run. The store is added ahead of
    // the two components because their values are kept in it.
    explicit GameRun(const std::filesystem::path& folder) {
        store = &t.runtime.AddSystem<Engine::PreferenceStore>(folder);
        Engine::SceneObject& o = t.runtime.CreateObject("Profile");
        settings = o.AddComponent<Development::Settings::Settings>();
        profile = o.AddComponent<PlayerProfile>();
    }
    Testing::TestRuntime t;
    Engine::PreferenceStore* store = nullptr;
    PlayerProfile* profile = nullptr;
    Development::Settings::Settings* settings = nullptr;
};

// Gives each test its own empty folder and a first run on it. The folder is declared before the
// run because the run's initializer needs its path, and members are destroyed in reverse order, so
// the run ends while its folder still exists.
class ProfileTest : public ::testing::Test {
protected:
    Testing::TempDir folder;
    std::unique_ptr<GameRun> run = std::make_unique<GameRun>(folder.Path());
    // Bound once, to the first run's profile. Restart destroys that object, so after a Restart a
    // test must go through run->profile instead.
    PlayerProfile& profile = *run->profile;
    // The old run is destroyed before the new one is built. Assigning alone would construct the
    // new run first, leaving two stores on one folder at the same time.
    void Restart() {
        run.reset();
        run = std::make_unique<GameRun>(folder.Path());
    }
};

TEST_F(ProfileTest, AFreshInstallStartsWithTheDefaults) {
    EXPECT_EQ(profile.PlayerNickname(), "Player");
    EXPECT_EQ(profile.SoftCoins(), 500);
    EXPECT_EQ(profile.HardCoins(), 10);
    EXPECT_EQ(profile.PlayerExp(), 0);
    EXPECT_EQ(profile.GetPlayerLevel(), 1);
    // Both goals are the edges of the level 1 band, which holds 0 to 99 exp.
    EXPECT_EQ(profile.PastGoal, 0);
    EXPECT_EQ(profile.CurrentGoal, 100);
    EXPECT_TRUE(run->settings->GetSoundSetting());
    EXPECT_EQ(run->settings->GetFrameRateSetting(), FrameRate::Rate30);
}

// Level n is n * 100 exp wide, and reaching a goal exactly already counts as the next level. For
// 1000 exp the first four bands add up to 100 + 200 + 300 + 400 = 1000, so level 5 starts there
// and ends at 1500. Negative exp is treated as level 1.
TEST(PlayerLevelTest, BandsGrowByAHundredPerLevel) {
    struct Case {
        int exp, level, prev, next;
    };
    for (const Case c : {Case{0, 1, 0, 100}, Case{99, 1, 0, 100}, Case{100, 2, 100, 300}, Case{150, 2, 100, 300},
                         Case{299, 2, 100, 300}, Case{300, 3, 300, 600}, Case{1000, 5, 1000, 1500},
                         Case{5499, 10, 4500, 5500}, Case{5500, 11, 5500, 6600}, Case{-1, 1, 0, 100}}) {
        EXPECT_EQ(PlayerProfile::GetLevelByExp(c.exp), c.level) << c.exp;
        EXPECT_EQ(PlayerProfile::GetPrevGoal(c.exp), c.prev) << c.exp;
        EXPECT_EQ(PlayerProfile::GetNextGoal(c.exp), c.next) << c.exp;
    }
    // The top of the range neither overflows nor loops.
    EXPECT_GT(PlayerProfile::GetLevelByExp(INT_MAX), 6000);
    // By the band rule INT_MAX falls in level 6554, whose end would be 2,148,073,500. That does
    // not fit an int, so the goal stops at INT_MAX.
    EXPECT_EQ(PlayerProfile::GetNextGoal(INT_MAX), INT_MAX);
}

TEST_F(ProfileTest, ExpChangesNotifyStoreAndRememberThePreviousTotal) {
    std::vector<int> heard;
    profile.ExpChanged.AddListener([&](int v) { heard.push_back(v); });
    profile.SetPlayerExp(70);
    profile.IncreaseExp(60);
    // The previous total is the value before the last change: 70, then 70 + 60 = 130, which passes
    // the goal of 100 and gives level 2.
    EXPECT_EQ(profile.GetPrevExp(), 70);
    EXPECT_EQ(profile.PlayerExp(), 130);
    EXPECT_EQ(profile.GetPlayerLevel(), 2);
    profile.SetPlayerExp(130);  // same value: nothing at all
    EXPECT_EQ(heard, (std::vector<int>{70, 130}));
    profile.SetPlayerExp(40);
    // A negative total is stored as 0, and the 40 set just before it becomes the previous total.
    // That 40 is not carried into the next run.
    profile.SetPlayerExp(-5);
    EXPECT_EQ(profile.PlayerExp(), 0);
    EXPECT_EQ(profile.GetPrevExp(), 40);
    Restart();
    EXPECT_EQ(run->profile->PlayerExp(), 0);
    EXPECT_EQ(run->profile->GetPrevExp(), 0);
}

TEST_F(ProfileTest, CoinsSaturateOnGrowthAndMayGoBelowZero) {
    std::vector<std::pair<CoinType, int>> soft, hard;
    profile.SoftBalanceChanged.AddListener([&](CoinType t, int v) { soft.emplace_back(t, v); });
    profile.HardBalanceChanged.AddListener([&](CoinType t, int v) { hard.emplace_back(t, v); });
    profile.SetSoftCoins(INT_MAX - 50);
    // The plain sum would pass INT_MAX by 50. The balance stops at the limit, and listeners hear
    // the capped total, not the amount added.
    profile.IncreaseCoins(CoinType::Soft, 100);
    EXPECT_EQ(profile.SoftCoins(), INT_MAX);
    profile.SetHardCoins(3);
    // 3 - 5 leaves -2: within a run a balance is not held at zero, and listeners hear the negative
    // value too.
    profile.IncreaseCoins(CoinType::Hard, -5);
    EXPECT_EQ(profile.HardCoins(), -2);
    EXPECT_EQ(soft, (std::vector<std::pair<CoinType, int>>{{CoinType::Soft, INT_MAX - 50}, {CoinType::Soft, INT_MAX}}));
    EXPECT_EQ(hard, (std::vector<std::pair<CoinType, int>>{{CoinType::Hard, 3}, {CoinType::Hard, -2}}));
    // Capturing starts before the restart because the message about the saved balance is logged
    // while the new run is in use.
    Testing::LogCapture log;
    Restart();
    EXPECT_EQ(run->profile->SoftCoins(), INT_MAX);
    // A balance below zero is no balance a store should hold: the next start reads the default.
    EXPECT_EQ(run->profile->HardCoins(), 10);
    EXPECT_EQ(log.Count("the saved 'HardCoins' holds -2"), 1u);
}

TEST_F(ProfileTest, NicknamesAreCutAtTwelveCharacters) {
    profile.SetPlayerNickname("Thirteen_Char");
    EXPECT_EQ(profile.PlayerNickname(), "Thirteen_Cha");
    // The limit counts characters, not bytes: each of these letters takes two bytes in UTF-8, yet
    // twelve of them are kept whole.
    profile.SetPlayerNickname("ОхотникЛесной");  // 13 Cyrillic letters
    EXPECT_EQ(profile.PlayerNickname(), "ОхотникЛесно");
    profile.SetPlayerNickname("TwelveChars!");
    EXPECT_EQ(profile.PlayerNickname(), "TwelveChars!");
    Restart();
    EXPECT_EQ(run->profile->PlayerNickname(), "TwelveChars!");
}

TEST_F(ProfileTest, SettingsPersistAndReadLoosely) {
    struct Case {
        const char* stored;
        bool on;
    };
    for (const Case c : {Case{"false", false}, Case{"False", false}, Case{"FALSE", false}, Case{"yes", true},
                         Case{"True", true}})
        {
            // Writing straight to the store bypasses the setter, so the getter has to follow the
            // stored text on each call. "false" in any of these casings means off; other text such
            // as "yes" means on.
            run->store->SetString("SoundSetting", c.stored);
            EXPECT_EQ(run->settings->GetSoundSetting(), c.on) << c.stored;
        }
    run->settings->SetSoundSettings(false);
    EXPECT_EQ(run->store->GetString("SoundSetting"), "False");
    run->settings->SetFrameRateSettings(FrameRate::Rate60);
    Restart();
    EXPECT_FALSE(run->settings->GetSoundSetting());
    EXPECT_EQ(run->settings->GetFrameRateSetting(), FrameRate::Rate60);
}

// ---- Owned items ----

class OwnedItemsTest : public ProfileTest {
protected:
    // The object lives in the current run's runtime, so the returned pointer must not be used
    // after a Restart.
    Development::Character::Character* CharacterNamed(const std::string& name) {
        auto* c = run->t.runtime.CreateObject(name).AddComponent<Development::Character::Character>();
        c->Name = name;
        return c;
    }
    // Looks the run up on each call, so it still gives the right runtime after a Restart.
    Engine::Runtime& rt() { return run->t.runtime; }
};

TEST_F(OwnedItemsTest, AFreshInstallOwnsBobMabelAndBigBoy) {
    using Managers::CharacterService;
    using Managers::WeaponService;
    // Counting characters also writes the starter list to the store, whereas counting weapons
    // reports one starter and leaves its key absent.
    EXPECT_EQ(CharacterService::GetBoughtCharacterCount(rt()), 2);
    EXPECT_EQ(run->store->GetString("BoughtCharacters"), "Bob,Mabel");
    EXPECT_EQ(WeaponService::GetBoughtWeaponCount(rt()), 1);
    EXPECT_FALSE(run->store->HasKey("BoughtWeapons"));
    EXPECT_FALSE(WeaponService::IsWeaponBought(rt(), nullptr));
}

TEST_F(OwnedItemsTest, BuyingAppendsAndOwnershipIsASubstringTest) {
    using Managers::CharacterService;
    CharacterService::BuyCharacter(rt(), *CharacterNamed("Frank"));
    EXPECT_EQ(run->store->GetString("BoughtCharacters"), "Bob,Mabel,Frank");
    EXPECT_EQ(CharacterService::GetBoughtCharacterCount(rt()), 3);
    // No character called "Mab" was bought, but the text occurs inside "Mabel", so it counts as
    // owned. "Ray" occurs nowhere in "Bob,Mabel,Frank".
    EXPECT_TRUE(CharacterService::IsCharacterBought(rt(), *CharacterNamed("Mab")));
    EXPECT_FALSE(CharacterService::IsCharacterBought(rt(), *CharacterNamed("Ray")));
    Restart();
    EXPECT_EQ(Managers::CharacterService::GetBoughtCharacterCount(rt()), 3);
}

TEST_F(OwnedItemsTest, AnEmptyListFoundAtFirstUseGetsTheStarters) {
    run->store->SetString("BoughtCharacters", "");
    run->store->Save();
    // The restart makes the count below the first use of the list in its run.
    Restart();
    EXPECT_EQ(Managers::CharacterService::GetBoughtCharacterCount(rt()), 2);
    EXPECT_EQ(run->store->GetString("BoughtCharacters"), "Bob,Mabel");
}

TEST(OwnedItemsListTest, RemovalCollapsesAndTrimsCommas) {
    using Managers::OwnedItemsList::Remove;
    // Taking out a middle name would leave two commas in a row, and a first or last name a stray
    // one at the edge; neither may remain.
    EXPECT_EQ(Remove("Bob,Mabel,Frank", "Mabel"), "Bob,Frank");
    EXPECT_EQ(Remove("Bob,Mabel,Frank", "Bob"), "Mabel,Frank");
    EXPECT_EQ(Remove("Bob,Mabel,Frank", "Frank"), "Bob,Mabel");
    // Each occurrence is removed, not just the first, and the space inside a name does not split
    // it.
    EXPECT_EQ(Remove("Big Boy,Typer,Big Boy", "Big Boy"), "Typer");
    EXPECT_EQ(Managers::OwnedItemsList::Count("Big Boy,Typer"), 2);
}

}  // namespace
