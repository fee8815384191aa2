// Balance repositories: keys and default fields, lookups, remote overrides, singletons.
#include <gtest/gtest.h>

#include <fstream>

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

// Checks the balance repositories by building them from their template, feeding them JSON
// documents through the remote settings and reading the results back through each repository's
// Instance(). The fixture does the usual start: remote settings and preference store first, then
// the template, then one frame in which the current values are filled in. Tests that only need
// running repositories use the fixture. Those in RepositoryLifeTest build their own runtime,
// because the order of creation, first frame and fetch, or the data folder, is what they examine.
class RepositoryTest : public ::testing::Test {
protected:
    // The frame at the end matters: until it has run, a known weapon such as Siege reads 0 instead
    // of its default of 30. Remote settings are in place before the template is built, so each
    // test can push a document at once.
    RepositoryTest() {
        remote = &t.runtime.AddSystem<Engine::RemoteSettings>();
        t.runtime.AddSystem<Engine::PreferenceStore>(folder.Path());
        t.runtime.Instantiate(t.runtime.Resources().RequireTemplate("Balance\\Repositories"));
        t.Frames(1);
    }
    // Declared before the runtime so that it is destroyed after it: members go in reverse order,
    // and the preference store inside the runtime was given this folder's path.
    Testing::TempDir folder;
    Testing::TestRuntime t;
    // Points into the runtime above and is not owned here, so it is valid only as long as t is.
    Engine::RemoteSettings* remote = nullptr;
};

TEST_F(RepositoryTest, DefaultsComeFromTheFieldsWithTheirOddNames) {
    auto* damage = WeaponDamageRepository::Instance();
    ASSERT_NE(damage, nullptr);
    struct Case {
        const char* weapon;
        int damage;
    };
    // Lookup names are not the field names. Siege is served by CrossbowDamage and Quadzooka by
    // RocketLauncherDamage, as the override test further down shows by changing those keys.
    for (const Case c : {Case{"Big Boy", 12}, Case{"Siege", 30}, Case{"Quadzooka", 35}, Case{"Tesla", 8},
                         Case{"Typer", 6}, Case{"Wesson", 25}, Case{"Coach", 9}})
        EXPECT_EQ(damage->GetWeaponDamage(c.weapon), c.damage) << c.weapon;
    // The same 30 that the lookup of Siege returned, read through the field's own accessor.
    EXPECT_EQ(damage->CrossbowDamage(), 30);
    // Compares the characters, not the pointers. The key is part of the contract with remote
    // documents, so renaming it would cut off their values.
    EXPECT_STREQ(WeaponDamageRepository::CrossbowDamageKey, "CrossbowDamage");
    // Fractions such as 0.12 have no exact float form, hence the comparison with a small
    // tolerance.
    EXPECT_FLOAT_EQ(WeaponFireRateRepository::Instance()->GetWeaponFireRate("Typer"), 0.12f);
    EXPECT_FLOAT_EQ(WeaponFireRateRepository::Instance()->TeslaFireRate(), 0.5f);
    EXPECT_EQ(CharacterOpenLevelRepository::Instance()->GetCharacterOpenLevel("Maria"), 6);
    EXPECT_TRUE(CharacterFireImmunityRepository::Instance()->GetCharacterFireImmunity("Pepper"));
    EXPECT_FALSE(CharacterFireImmunityRepository::Instance()->GetCharacterFireImmunity("Bob"));
    EXPECT_FLOAT_EQ(CharacterMovementSpeedRepository::Instance()->MovementSpeed(), 5.5f);
}

TEST_F(RepositoryTest, UnknownNamesRaiseArgumentOutOfRange) {
    auto* damage = WeaponDamageRepository::Instance();
    // Names must match exactly: "big boy" differs from a known weapon only in case, and "Crossbow"
    // is the word in the field's name, while the lookup knows that weapon as Siege. An empty name
    // is refused in the same way.
    for (const char* name : {"Rang", "big boy", "Colorado", "Crossbow", ""})
        EXPECT_THROW(damage->GetWeaponDamage(name), Engine::ArgumentOutOfRangeException) << name;
    // The character lookup is just as strict: Maria is known, MariaChar is not.
    EXPECT_THROW(CharacterOpenLevelRepository::Instance()->GetCharacterOpenLevel("MariaChar"),
                 Engine::ArgumentOutOfRangeException);
}

TEST_F(RepositoryTest, ARemoteValueOverridesOnlyItsKeyOnEveryCompletion) {
    // One document serves three repositories, each picking out its own keys. The new values are
    // read straight afterwards with no frame in between, so they must be taken over during this
    // call.
    ASSERT_TRUE(remote->ApplyDocument(R"({"CrossbowDamage": 40, "TommyGunFireRate": 0.08, "BobOpenLevel": 3})"));
    auto* damage = WeaponDamageRepository::Instance();
    EXPECT_EQ(damage->GetWeaponDamage("Siege"), 40);
    EXPECT_EQ(damage->GetWeaponDamage("Big Boy"), 12);
    EXPECT_FLOAT_EQ(WeaponFireRateRepository::Instance()->GetWeaponFireRate("Typer"), 0.08f);
    EXPECT_EQ(CharacterOpenLevelRepository::Instance()->GetCharacterOpenLevel("Bob"), 3);
    // A later completion reads everything again: a key that went away returns to the default.
    ASSERT_TRUE(remote->ApplyDocument(R"({"RocketLauncherDamage": 50})"));
    // The second document has no CrossbowDamage, so Siege goes from 40 back to 30. Merging the
    // documents instead of rereading the values would leave it at 40.
    EXPECT_EQ(damage->GetWeaponDamage("Siege"), 30);
    EXPECT_EQ(damage->GetWeaponDamage("Quadzooka"), 50);
}

TEST_F(RepositoryTest, AdvertisementDelaysByCoinTypeAndCount) {
    auto* ads = AdRepository::Instance();
    ASSERT_NE(ads, nullptr);
    // The delay depends on both the coin type and the count: soft coins give 300 for a count of 2,
    // while hard coins give 120 for a count of 1.
    EXPECT_EQ(ads->GetAdsDuration(CoinType::Soft, 2).count(), 300);
    EXPECT_EQ(ads->GetAdsDuration(CoinType::Hard, 7).count(), 7200);
    EXPECT_EQ(ads->GetAdsDuration(CoinType::Hard, 1).count(), 120);
    EXPECT_EQ(ads->GetAdsDuration(CoinType::Soft).count(), 60);  // no counter stored: the first delay
    // The overload without a count takes it from the preference store at the moment of the call.
    // With 3 stored, the next call gives 3600 with no frame run in between.
    t.runtime.GetSystem<Engine::PreferenceStore>()->SetInt(AdRepository::SoftCoinsForAdsKey, 3);
    EXPECT_EQ(ads->GetAdsDuration(CoinType::Soft).count(), 3600);
    EXPECT_EQ(ads->GetCoinsReward(CoinType::Soft), 100);
    EXPECT_EQ(ads->GetCoinsReward(CoinType::Hard), 3);
    // A value that is neither Soft nor Hard raises an error in both methods instead of falling
    // back to one of the two coin types.
    EXPECT_THROW(ads->GetCoinsReward(static_cast<CoinType>(5)), Engine::ArgumentOutOfRangeException);
    EXPECT_THROW(ads->GetAdsDuration(static_cast<CoinType>(5), 1), Engine::ArgumentOutOfRangeException);
}

TEST_F(RepositoryTest, ASecondCopyRemovesItselfAndTheFirstKeepsItsValues) {
    // Moves the first copy away from its default of 30, so that the closing check for 44 would
    // notice if the second copy had reset it or taken its place.
    ASSERT_TRUE(remote->ApplyDocument(R"({"CrossbowDamage": 44})"));
    auto* first = WeaponDamageRepository::Instance();
    Engine::SceneObject& again = t.runtime.Instantiate(t.runtime.Resources().RequireTemplate("Balance\\Repositories"));
    t.Frames(1);
    EXPECT_EQ(WeaponDamageRepository::Instance(), first);
    EXPECT_EQ(again.GetComponent<WeaponDamageRepository>(), nullptr);  // removed, object kept
    EXPECT_EQ(first->GetWeaponDamage("Siege"), 44);
}

// No remote settings are added here, so this also shows that the repositories start without them
// and settle on their defaults. The advertisement repository differs from the damage one: its
// reward already reads 100 before any frame.
TEST(RepositoryLifeTest, CurrentValuesAreZeroUntilTheFirstFrameExceptAdvertisements) {
    Testing::TempDir folder;
    Testing::TestRuntime t;
    t.runtime.AddSystem<Engine::PreferenceStore>(folder.Path());
    t.runtime.Instantiate(t.runtime.Resources().RequireTemplate("Balance\\Repositories"));
    // Zero, not an exception: the name is already known, only its current value has not been
    // filled in.
    EXPECT_EQ(WeaponDamageRepository::Instance()->GetWeaponDamage("Siege"), 0);
    EXPECT_EQ(AdRepository::Instance()->SoftCoinsAdsReward(), 100);
    t.Frames(1);
    EXPECT_EQ(WeaponDamageRepository::Instance()->GetWeaponDamage("Siege"), 30);
}

}  // namespace

// Whatever the order of the repositories' creation, their first frame and the completion of the
// fetch, every repository holds the fetched values once its first frame has run.
TEST(RepositoryLifeTest, EveryOrderOfCreationFirstFrameAndCompletionEndsWithTheFetchedValues) {
    enum class Completes { BeforeCreation, BeforeFirstFrame, AfterFirstFrame };
    // Each pass builds a fresh runtime, so nothing taken over in one order can help the next one
    // succeed.
    for (const Completes when : {Completes::BeforeCreation, Completes::BeforeFirstFrame, Completes::AfterFirstFrame}) {
        Testing::TempDir folder;
        Testing::TestRuntime t;
        auto& remote = t.runtime.AddSystem<Engine::RemoteSettings>();
        t.runtime.AddSystem<Engine::PreferenceStore>(folder.Path());
        // Keys of three different repositories, all with values other than the defaults; the
        // advertisement reward, for example, is 120 instead of 100.
        const char* document = R"({"CrossbowDamage": 41, "MovementSpeed": 7.5, "SoftCoinsAdsReward": 120})";
        // No repository exists yet to hear this completion, so the values must be picked up later
        // from what the remote settings hold.
        if (when == Completes::BeforeCreation) {
            ASSERT_TRUE(remote.ApplyDocument(document));
        }
        t.runtime.Instantiate(t.runtime.Resources().RequireTemplate("Balance\\Repositories"));
        // The repositories exist but have not had their first frame, and that frame must not put
        // the defaults back over the fetched values.
        if (when == Completes::BeforeFirstFrame) {
            ASSERT_TRUE(remote.ApplyDocument(document));
        }
        t.Frames(1);
        // No frame follows this one, so the completion itself has to bring the values into
        // repositories that are already running.
        if (when == Completes::AfterFirstFrame) {
            ASSERT_TRUE(remote.ApplyDocument(document));
        }
        const int order = static_cast<int>(when);
        EXPECT_EQ(WeaponDamageRepository::Instance()->GetWeaponDamage("Siege"), 41) << order;
        // This key is not in the document, so the default must survive in all three orders.
        EXPECT_EQ(WeaponDamageRepository::Instance()->GetWeaponDamage("Big Boy"), 12) << order;
        EXPECT_FLOAT_EQ(CharacterMovementSpeedRepository::Instance()->MovementSpeed(), 7.5f) << order;
        EXPECT_EQ(AdRepository::Instance()->SoftCoinsAdsReward(), 120) << order;
    }
}

// A fetch from a file completes in the frame after it starts, as the program's start-up does;
// repositories whose first frame comes after that still take its values.
TEST(RepositoryLifeTest, RepositoriesStartedAfterARealFetchCompletedTakeItsValues) {
    Testing::TempDir folder;
    const auto file = folder.Path() / "remote.json";
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the fetch reads it.
    std::ofstream(file) << R"({"WessonDamage": 33})";
    Engine::RemoteSettingsOptions options;
    options.Source = file.string();
    Testing::TestRuntime t;
    auto& remote = t.runtime.AddSystem<Engine::RemoteSettings>(options);
    t.runtime.AddSystem<Engine::PreferenceStore>(folder.Path());
    int completions = 0;
    remote.AddCompletionListener([&](bool) { ++completions; });
    remote.Fetch();
    t.Frames(2);
    // The fetch must be over before the repositories are built; otherwise they could take the
    // value from the completion and the late start would go untested.
    ASSERT_EQ(completions, 1);
    t.runtime.Instantiate(t.runtime.Resources().RequireTemplate("Balance\\Repositories"));
    t.Frames(1);
    // 33 from the file, where the default is 25.
    EXPECT_EQ(WeaponDamageRepository::Instance()->GetWeaponDamage("Wesson"), 33);
}

// The shipped ranges: a value outside its key's range is refused with one warning that names
// the key and the value, and the item keeps its default; values inside are taken.
TEST(RepositoryLifeTest, RemoteValuesOutsideTheirRangeKeepTheDefaultWithOneWarning) {
    Testing::TempDir folder;
    Testing::TestRuntime t(THICKET_SOURCE_DATA_DIR);
    auto& remote = t.runtime.AddSystem<Engine::RemoteSettings>();
    t.runtime.AddSystem<Engine::PreferenceStore>(folder.Path());
    t.runtime.Instantiate(t.runtime.Resources().RequireTemplate("Balance\\Repositories"));
    t.Frames(1);
    auto* damage = WeaponDamageRepository::Instance();
    auto* bullets = WeaponBulletsInHolderRepository::Instance();
    auto* speed = WeaponProjectileSpeedRepository::Instance();
    auto* range = WeaponRangeRepository::Instance();
    auto* reload = WeaponReloadTimeRepository::Instance();
    auto* movement = CharacterMovementSpeedRepository::Instance();
    auto* ads = AdRepository::Instance();
    // Defaults are read from the running repositories instead of being written as numbers, so a
    // change to the shipped balance does not break the checks below.
    const int defaultDamage = damage->GetWeaponDamage("Siege");
    const int defaultBullets = bullets->GetWeaponBulletsInHolder("Wesson");
    const int defaultSpeed = speed->GetWeaponProjectileSpeed("Coach");
    const int defaultRange = range->GetWeaponRange("Typer");
    const float defaultReload = reload->GetWeaponReloadTime("Tesla");
    const float defaultMovement = movement->MovementSpeed();
    const int defaultReward = ads->HardCoinsAdsReward();

    struct Case {
        const char* document;
        const char* warned;  // key and value as the warning names them
    };
    const Case refused[] = {
        {R"({"CrossbowDamage": 0})", "'CrossbowDamage' = 0"},
        {R"({"CrossbowDamage": -5})", "'CrossbowDamage' = -5"},
        {R"({"CrossbowDamage": 2000000})", "'CrossbowDamage' = 2000000"},
        {R"({"WessonBulletsInHolder": 0})", "'WessonBulletsInHolder' = 0"},
        {R"({"CoachProjectileSpeed": -1})", "'CoachProjectileSpeed' = -1"},
        {R"({"TommyGunRange": 0})", "'TommyGunRange' = 0"},
        {R"({"TeslaReloadTime": -0.5})", "'TeslaReloadTime' = -0.5"},
        {R"({"MovementSpeed": 1e30})", "'MovementSpeed' = 1e+30"},
        {R"({"MovementSpeed": 0})", "'MovementSpeed' = 0"},
        {R"({"HardCoinsAdsReward": 50000})", "'HardCoinsAdsReward' = 50000"},  // a range of its own
    };
    // Each document replaces the one before, so just the key under test is set in each round.
    for (const Case& c : refused) {
        // A new capture for each case, so the counts below start from zero.
        Testing::LogCapture log;
        // True even though the value is refused: refusal concerns the single item, not the
        // document as a whole.
        ASSERT_TRUE(remote.ApplyDocument(c.document)) << c.document;
        EXPECT_EQ(log.Count(c.warned), 1u) << c.document;
        // Together with the count above, this rules out a second warning from any other repository
        // or for the same key.
        EXPECT_EQ(log.Lines().size(), 1u) << c.document;
        EXPECT_EQ(damage->GetWeaponDamage("Siege"), defaultDamage) << c.document;
        EXPECT_EQ(bullets->GetWeaponBulletsInHolder("Wesson"), defaultBullets) << c.document;
        EXPECT_EQ(speed->GetWeaponProjectileSpeed("Coach"), defaultSpeed) << c.document;
        EXPECT_EQ(range->GetWeaponRange("Typer"), defaultRange) << c.document;
        // An exact comparison works for this float because both sides come from the same getter.
        EXPECT_EQ(reload->GetWeaponReloadTime("Tesla"), defaultReload) << c.document;
        EXPECT_EQ(movement->MovementSpeed(), defaultMovement) << c.document;
        EXPECT_EQ(ads->HardCoinsAdsReward(), defaultReward) << c.document;
    }

    Testing::LogCapture log;
    // Zero is judged by key: a reload time of 0 is taken here, while a damage of 0 was refused
    // above. A damage of 1000 is still accepted, 2000000 was not.
    ASSERT_TRUE(remote.ApplyDocument(R"({"CrossbowDamage": 1000, "WessonBulletsInHolder": 1, "TeslaReloadTime": 0,
                                        "MovementSpeed": 9.5, "SoftCoinsAdsReward": 5000})"));
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(damage->GetWeaponDamage("Siege"), 1000);
    EXPECT_EQ(bullets->GetWeaponBulletsInHolder("Wesson"), 1);
    EXPECT_EQ(reload->GetWeaponReloadTime("Tesla"), 0.0f);
    EXPECT_EQ(movement->MovementSpeed(), 9.5f);
    EXPECT_EQ(ads->SoftCoinsAdsReward(), 5000);
}
