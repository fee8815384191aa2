// The balance defaults of data/Resources/Balance/Repositories.json: one template with all
// seventeen repositories, every default field set in the file, and values within the bounds the
// game is designed around.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <set>

#include "Character/Repositories/CharacterRepositories.h"
#include "Managers/Repository/AdRepository.h"
#include "Weapons/Repositories/WeaponRepositories.h"
#include "support/TestSupport.h"

using namespace Development;
using namespace Development::Weapons::Repositories;
using namespace Development::Character::Repositories;
using Development::Managers::Repository::AdRepository;
using Development::Settings::CoinType;

namespace {

struct FieldNames final : Engine::FieldVisitor {
    std::vector<std::string> names;
    void Visit(const char* name, void*, const Engine::FieldOps&) override { names.emplace_back(name); }
};

class RepositoryContentTest : public ::testing::Test {
protected:
    RepositoryContentTest() {
        repositories = &t.runtime.Instantiate(t.runtime.Resources().RequireTemplate("Balance\\Repositories"));
        t.Frames(1);
    }
    Testing::TestRuntime t{THICKET_SOURCE_DATA_DIR};
    Engine::SceneObject* repositories = nullptr;
};

TEST_F(RepositoryContentTest, EveryDefaultFieldOfEveryRepositoryIsSetInTheFile) {
    std::ifstream in(std::filesystem::path(THICKET_SOURCE_DATA_DIR) / "Resources" / "Balance" / "Repositories.json");
    ASSERT_TRUE(in);
    const nlohmann::json file = nlohmann::json::parse(in);
    std::map<std::string, const nlohmann::json*> entries;
    for (const nlohmann::json& c : file["components"]) {
        const std::string type = c["type"].get<std::string>();
        EXPECT_TRUE(entries.emplace(type, &c).second) << type << " appears twice";
    }
    const std::set<std::string> expected{
        "WeaponBulletsInHolderRepository", "WeaponCriticalChanceRepository", "WeaponDamageRepository",
        "WeaponFireRateRepository",        "WeaponRangeRepository",          "WeaponReloadTimeRepository",
        "WeaponProjectileSpeedRepository", "WeaponSoftCostRepository",       "WeaponHardCostRepository",
        "WeaponOpenLevelRepository",       "CharacterSoftCostRepository",    "CharacterHardCostRepository",
        "CharacterOpenLevelRepository",    "CharacterFireImmunityRepository", "CharacterPoisonImmunityRepository",
        "CharacterMovementSpeedRepository", "AdRepository",                   "PerkAvailableRepository",
        "PerkValueRepository"};
    std::set<std::string> found;
    for (const auto& [type, entry] : entries) found.insert(type);
    EXPECT_EQ(found, expected);

    // The loaded template carries the same components; each names its default fields, and every
    // one of them must be written in the file (a missing one would silently stay 0 or false).
    size_t fields = 0, rangeFields = 0;
    for (size_t i = 0; i < repositories->ComponentCount(); ++i) {
        Engine::Component* component = repositories->ComponentAt(i);
        const std::string type(component->Type().Name());
        ASSERT_TRUE(entries.count(type)) << type;
        FieldNames names;
        component->VisitFields(names);
        EXPECT_FALSE(names.names.empty()) << type;
        const nlohmann::json& entry = *entries[type];
        for (const std::string& name : names.names) {
            if (name == "RemoteRanges") continue;  // ranges of single keys are optional
            EXPECT_TRUE(entry.contains(name)) << type << " leaves " << name << " unset";
            if (name == "RemoteMinimum" || name == "RemoteMaximum") {
                ++rangeFields;
                continue;
            }
            ++fields;
            // Every default lies within the range its remote values must keep to.
            if (entry.contains("RemoteMinimum") && entry.contains(name) && entry[name].is_number()) {
                double minimum = entry["RemoteMinimum"].get<double>(), maximum = entry["RemoteMaximum"].get<double>();
                for (const auto& range : entry.value("RemoteRanges", nlohmann::json::array()))
                    if (name.find(range["Key"].get<std::string>()) == 0) {
                        minimum = range["Minimum"].get<double>();
                        maximum = range["Maximum"].get<double>();
                    }
                EXPECT_GE(entry[name].get<double>(), minimum) << type << " " << name;
                EXPECT_LE(entry[name].get<double>(), maximum) << type << " " << name;
            }
        }
    }
    EXPECT_EQ(repositories->ComponentCount(), expected.size());
    // 10 weapon values x 7 weapons, 5 character values x 8 characters, the movement speed, 8 ad
    // values, 7 perk availabilities and 6 perk strengths.
    EXPECT_EQ(fields, 70u + 40u + 1u + 8u + 7u + 6u);
    // A range for every repository of numbers: all but the two immunities and the perk
    // availabilities.
    EXPECT_EQ(rangeFields, 2u * (expected.size() - 3));
}

// The design bounds of the weapons: every one is fast enough to matter and slow enough to dodge,
// and none throws critical hits by default (fractions come from perks).
TEST_F(RepositoryContentTest, WeaponDefaultsStayWithinTheDesignBounds) {
    for (const WeaponKey& w : KnownWeapons) {
        SCOPED_TRACE(w.name);
        const int range = WeaponRangeRepository::Instance()->GetWeaponRange(w.name);
        EXPECT_GE(range, 6);
        EXPECT_LE(range, 14);
        const int speed = WeaponProjectileSpeedRepository::Instance()->GetWeaponProjectileSpeed(w.name);
        EXPECT_GE(speed, 14);
        EXPECT_LE(speed, 30);
        const int holder = WeaponBulletsInHolderRepository::Instance()->GetWeaponBulletsInHolder(w.name);
        EXPECT_GE(holder, 1);
        EXPECT_LE(holder, 30);
        const float delay = WeaponFireRateRepository::Instance()->GetWeaponFireRate(w.name);
        EXPECT_GE(delay, 0.1f);
        EXPECT_LE(delay, 1.2f);
        const float reload = WeaponReloadTimeRepository::Instance()->GetWeaponReloadTime(w.name);
        EXPECT_GE(reload, 1.0f);
        EXPECT_LE(reload, 3.0f);
        EXPECT_GT(WeaponDamageRepository::Instance()->GetWeaponDamage(w.name), 0);
        EXPECT_EQ(WeaponCriticalChanceRepository::Instance()->GetWeaponCriticalChance(w.name), 0);
        const int level = WeaponOpenLevelRepository::Instance()->GetWeaponOpenLevel(w.name);
        EXPECT_GE(level, 1);
        EXPECT_LE(level, 10);
        const int soft = WeaponSoftCostRepository::Instance()->GetWeaponSoftCost(w.name);
        const int hard = WeaponHardCostRepository::Instance()->GetWeaponHardCost(w.name);
        if (std::string(w.name) == "Big Boy") {
            // Every player owns it from the start.
            EXPECT_EQ(soft, 0);
            EXPECT_EQ(hard, 0);
            EXPECT_EQ(level, 1);
        } else {
            EXPECT_GE(soft, 500);
            EXPECT_LE(soft, 3000);
            EXPECT_GE(hard, 10);
            EXPECT_LE(hard, 60);
        }
    }
}

TEST_F(RepositoryContentTest, CharacterAndAdvertisementDefaults) {
    int immune = 0;
    for (const char* name : KnownCharacters) {
        SCOPED_TRACE(name);
        const int soft = CharacterSoftCostRepository::Instance()->GetCharacterSoftCost(name);
        const int hard = CharacterHardCostRepository::Instance()->GetCharacterHardCost(name);
        const int level = CharacterOpenLevelRepository::Instance()->GetCharacterOpenLevel(name);
        EXPECT_GE(level, 1);
        EXPECT_LE(level, 10);
        const std::string n = name;
        if (n == "Bob" || n == "Mabel") {
            // The two characters a fresh install owns.
            EXPECT_EQ(soft, 0);
            EXPECT_EQ(hard, 0);
            EXPECT_EQ(level, 1);
        } else {
            EXPECT_GE(soft, 500);
            EXPECT_LE(soft, 3000);
            EXPECT_GE(hard, 10);
            EXPECT_LE(hard, 60);
        }
        immune += CharacterFireImmunityRepository::Instance()->GetCharacterFireImmunity(name) ||
                  CharacterPoisonImmunityRepository::Instance()->GetCharacterPoisonImmunity(name);
    }
    EXPECT_GE(immune, 2);
    EXPECT_LE(immune, 4) << "immunity is a trait of a few, not of everybody";
    EXPECT_NEAR(CharacterMovementSpeedRepository::Instance()->GetMovementSpeed(), 5.5f, 0.5f);

    // Each advertisement of a cycle waits longer than the one before; hard coins wait longer
    // than soft ones, and every advertisement pays something.
    auto* ads = AdRepository::Instance();
    for (CoinType coin : {CoinType::Soft, CoinType::Hard}) {
        EXPECT_GE(ads->GetAdsDuration(coin, 1), std::chrono::seconds(60));
        EXPECT_LT(ads->GetAdsDuration(coin, 1), ads->GetAdsDuration(coin, 2));
        EXPECT_LT(ads->GetAdsDuration(coin, 2), ads->GetAdsDuration(coin, 3));
        EXPECT_GT(ads->GetCoinsReward(coin), 0);
    }
    for (int time : {1, 2, 3}) EXPECT_GT(ads->GetAdsDuration(CoinType::Hard, time), ads->GetAdsDuration(CoinType::Soft, time));
    EXPECT_GT(ads->GetCoinsReward(CoinType::Soft), 10 * ads->GetCoinsReward(CoinType::Hard));
}

}  // namespace
