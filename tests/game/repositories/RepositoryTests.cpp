// Balance repositories: keys and default fields, lookups, remote overrides, singletons.
#include <gtest/gtest.h>

#include "Character/Repositories/CharacterRepositories.h"
#include "Managers/Repository/AdRepository.h"
#include "Weapons/Repositories/WeaponRepositories.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/services/RemoteSettings.h"
#include "support/TestSupport.h"

using namespace Development;
using namespace Development::Weapons::Repositories;
using namespace Development::Character::Repositories;
using Development::Managers::Repository::AdRepository;
using Development::Settings::CoinType;

namespace {

class RepositoryTest : public ::testing::Test {
protected:
    RepositoryTest() {
        remote = &t.runtime.AddSystem<Engine::RemoteSettings>();
        t.runtime.AddSystem<Engine::PreferenceStore>(folder.Path());
        t.runtime.Instantiate(t.runtime.Resources().RequireTemplate("Balance\\Repositories"));
        t.Frames(1);
    }
    Testing::TempDir folder;
    Testing::TestRuntime t;
    Engine::RemoteSettings* remote = nullptr;
};

TEST_F(RepositoryTest, DefaultsComeFromTheFieldsWithTheirOddNames) {
    auto* damage = WeaponDamageRepository::Instance();
    ASSERT_NE(damage, nullptr);
    struct Case {
        const char* weapon;
        int damage;
    };
    for (const Case c : {Case{"Big Boy", 12}, Case{"Siege", 30}, Case{"Quadzooka", 35}, Case{"Tesla", 8},
                         Case{"Typer", 6}, Case{"Wesson", 25}, Case{"Coach", 9}})
        EXPECT_EQ(damage->GetWeaponDamage(c.weapon), c.damage) << c.weapon;
    EXPECT_EQ(damage->CrossbowDamage(), 30);
    EXPECT_STREQ(WeaponDamageRepository::CrossbowDamageKey, "CrossbowDamage");
    EXPECT_FLOAT_EQ(WeaponFireRateRepository::Instance()->GetWeaponFireRate("Typer"), 0.12f);
    EXPECT_FLOAT_EQ(WeaponFireRateRepository::Instance()->TeslaFireRate(), 0.5f);
    EXPECT_EQ(CharacterOpenLevelRepository::Instance()->GetCharacterOpenLevel("Maria"), 6);
    EXPECT_TRUE(CharacterFireImmunityRepository::Instance()->GetCharacterFireImmunity("Pepper"));
    EXPECT_FALSE(CharacterFireImmunityRepository::Instance()->GetCharacterFireImmunity("Bob"));
    EXPECT_FLOAT_EQ(CharacterMovementSpeedRepository::Instance()->MovementSpeed(), 5.5f);
}

TEST_F(RepositoryTest, UnknownNamesRaiseArgumentOutOfRange) {
    auto* damage = WeaponDamageRepository::Instance();
    for (const char* name : {"Rang", "big boy", "Colorado", "Crossbow", ""})
        EXPECT_THROW(damage->GetWeaponDamage(name), Engine::ArgumentOutOfRangeException) << name;
    EXPECT_THROW(CharacterOpenLevelRepository::Instance()->GetCharacterOpenLevel("MariaChar"),
                 Engine::ArgumentOutOfRangeException);
}

TEST_F(RepositoryTest, ARemoteValueOverridesOnlyItsKeyOnEveryCompletion) {
    ASSERT_TRUE(remote->ApplyDocument(R"({"CrossbowDamage": 40, "TommyGunFireRate": 0.08, "BobOpenLevel": 3})"));
    auto* damage = WeaponDamageRepository::Instance();
    EXPECT_EQ(damage->GetWeaponDamage("Siege"), 40);
    EXPECT_EQ(damage->GetWeaponDamage("Big Boy"), 12);
    EXPECT_FLOAT_EQ(WeaponFireRateRepository::Instance()->GetWeaponFireRate("Typer"), 0.08f);
    EXPECT_EQ(CharacterOpenLevelRepository::Instance()->GetCharacterOpenLevel("Bob"), 3);
    // A later completion reads everything again: a key that went away returns to the default.
    ASSERT_TRUE(remote->ApplyDocument(R"({"RocketLauncherDamage": 50})"));
    EXPECT_EQ(damage->GetWeaponDamage("Siege"), 30);
    EXPECT_EQ(damage->GetWeaponDamage("Quadzooka"), 50);
}

TEST_F(RepositoryTest, AdvertisementDelaysByCoinTypeAndCount) {
    auto* ads = AdRepository::Instance();
    ASSERT_NE(ads, nullptr);
    EXPECT_EQ(ads->GetAdsDuration(CoinType::Soft, 2).count(), 300);
    EXPECT_EQ(ads->GetAdsDuration(CoinType::Hard, 7).count(), 7200);
    EXPECT_EQ(ads->GetAdsDuration(CoinType::Hard, 1).count(), 120);
    EXPECT_EQ(ads->GetAdsDuration(CoinType::Soft).count(), 60);  // no counter stored: the first delay
    t.runtime.GetSystem<Engine::PreferenceStore>()->SetInt(AdRepository::SoftCoinsForAdsKey, 3);
    EXPECT_EQ(ads->GetAdsDuration(CoinType::Soft).count(), 3600);
    EXPECT_EQ(ads->GetCoinsReward(CoinType::Soft), 100);
    EXPECT_EQ(ads->GetCoinsReward(CoinType::Hard), 3);
    EXPECT_THROW(ads->GetCoinsReward(static_cast<CoinType>(5)), Engine::ArgumentOutOfRangeException);
    EXPECT_THROW(ads->GetAdsDuration(static_cast<CoinType>(5), 1), Engine::ArgumentOutOfRangeException);
}

TEST_F(RepositoryTest, ASecondCopyRemovesItselfAndTheFirstKeepsItsValues) {
    ASSERT_TRUE(remote->ApplyDocument(R"({"CrossbowDamage": 44})"));
    auto* first = WeaponDamageRepository::Instance();
    Engine::SceneObject& again = t.runtime.Instantiate(t.runtime.Resources().RequireTemplate("Balance\\Repositories"));
    t.Frames(1);
    EXPECT_EQ(WeaponDamageRepository::Instance(), first);
    EXPECT_EQ(again.GetComponent<WeaponDamageRepository>(), nullptr);  // removed, object kept
    EXPECT_EQ(first->GetWeaponDamage("Siege"), 44);
}

TEST(RepositoryLifeTest, CurrentValuesAreZeroUntilTheFirstFrameExceptAdvertisements) {
    Testing::TempDir folder;
    Testing::TestRuntime t;
    t.runtime.AddSystem<Engine::PreferenceStore>(folder.Path());
    t.runtime.Instantiate(t.runtime.Resources().RequireTemplate("Balance\\Repositories"));
    EXPECT_EQ(WeaponDamageRepository::Instance()->GetWeaponDamage("Siege"), 0);
    EXPECT_EQ(AdRepository::Instance()->SoftCoinsAdsReward(), 100);
    t.Frames(1);
    EXPECT_EQ(WeaponDamageRepository::Instance()->GetWeaponDamage("Siege"), 30);
}

}  // namespace
