// The perk framework: the offer draw, taking a perk onto its targets, the bots' choice at
// level-ups, the repositories and a scene without them.
#include <algorithm>
#include <set>
#include <typeindex>

#include "Character/Score.h"
#include "Character/ShootController.h"
#include "Perks/BotPerkSelectionLogic.h"
#include "Perks/CharacterPerk.h"
#include "Perks/ProjectilePerk.h"
#include "Perks/Repository/PerkAvailableRepository.h"
#include "Perks/Repository/PerkValueRepository.h"
#include "Perks/WeaponPerk.h"
#include "PerkFixture.h"

using namespace Development;
using Development::Perks::Perk;
using Development::Perks::PerkName;
using Development::Perks::Repository::PerkAvailableRepository;
using Development::Perks::Repository::PerkValueRepository;

namespace {

using Testing::Fighter;

class PerkFrameworkTest : public Testing::PerkWorld {};

// Draws `n` integers as the offer would, from a copy of the generator, to count its draws.
void DrawAsOffer(Engine::Random& copy, int available, int amount) {
    // The upper bound shrinks by one per draw, as a chosen perk leaves the candidates: 3 of 6
    // draws below 6, 5 and 4. An amount of zero or less, or no available perk, draws nothing. The
    // results are dropped, since only the generator's position matters.
    for (int k = 0; k < amount && k < available; ++k) copy.Range(0, available - k);
}

TEST_F(PerkFrameworkTest, OffersDrawDistinctAvailablePerksOneDrawEach) {
    struct Case {
        const char* remote;  // availability switched off remotely before the character is made
        int amount;
        size_t expected;
        int available;
    };
    // The rows switch off none, four, five and then all six perks, and ask for more than there
    // are, for none and for a negative number. The expected size is the smaller of amount and
    // available, and never below 0.
    const Case cases[] = {
        {"{}", 3, 3, 6},
        {"{}", 6, 6, 6},
        {"{}", 9, 6, 6},  // no class twice: six perks at most
        {R"({"IncreaseSpeedAvailable": false, "IncreaseMaxHealthAvailable": false, "IncreaseDamageAvailable": false,
             "AdditionalAmmoAvailable": false})", 3, 2, 2},
        {R"({"IncreaseSpeedAvailable": false, "IncreaseMaxHealthAvailable": false, "IncreaseDamageAvailable": false,
             "AdditionalAmmoAvailable": false, "ReduceReloadSpeedAvailable": false})", 3, 1, 1},
        {R"({"IncreaseSpeedAvailable": false, "IncreaseMaxHealthAvailable": false, "IncreaseDamageAvailable": false,
             "AdditionalAmmoAvailable": false, "ReduceReloadSpeedAvailable": false,
             "IncreaseProjectileRangeAvailable": false})", 3, 0, 0},
        {"{}", 0, 0, 6},
        {"{}", -2, 0, 6},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remote + std::string(" amount ") + std::to_string(c.amount));
        // Availability is fixed when a character's perks are built, so the document has to be in
        // force before the spawn. Each row replaces the one before it, and "{}" brings back the
        // defaults.
        Remote(c.remote);
        Fighter* fighter = SpawnCharacter("Fighter" + std::to_string(index++), {}, "");
        auto* perks = PerksOf(fighter);
        size_t availableCount = 0;
        for (const auto& p : perks->Perks()) availableCount += p->IsAvailable() ? 1 : 0;
        // Confirms the count that the replay of the draws below is based on.
        EXPECT_EQ(availableCount, static_cast<size_t>(c.available));

        // The copy is taken after the spawn and right before the offer, so that the offer's draws
        // are the only ones between the two generators.
        Engine::Random copy = t.runtime.GetRandom();
        const std::vector<Perk*> offer = perks->GetRandomPerks(c.amount);
        EXPECT_EQ(offer.size(), c.expected);
        // Compares the dynamic classes and not the pointers: as many classes as perks means that
        // no kind is offered twice.
        std::set<std::type_index> classes;
        for (const Perk* p : offer) {
            EXPECT_TRUE(p->IsAvailable()) << p->Name;
            classes.insert(typeid(*p));
        }
        EXPECT_EQ(classes.size(), offer.size());
        // One draw per perk offered, from the candidates left: the generator is where a copy
        // lands after the same draws.
        DrawAsOffer(copy, c.available, c.amount);
        // If both generators give the same next number, the offer made exactly the expected draws.
        // One extra or missing draw would put them out of step.
        EXPECT_EQ(copy.NextUInt(), t.runtime.GetRandom().NextUInt());
    }
}

TEST_F(PerkFrameworkTest, OffersCoverEveryAvailablePerkAndRepeatEarlierChoices) {
    Fighter* fighter = SpawnCharacter("Fighter");
    auto* perks = PerksOf(fighter);
    std::set<const Perk*> seen;
    // With even draws, the chance that 40 single offers miss a given perk is (5/6)^40, about 0.07
    // %, so six seen perks is a dependable result.
    for (int i = 0; i < 40; ++i)
        for (Perk* p : perks->GetRandomPerks(1)) seen.insert(p);
    EXPECT_EQ(seen.size(), 6u);
    Perk* taken = perks->Perks()[0].get();
    perks->TakePerk(*taken);
    bool offeredAgain = false;
    // An offer of three out of six contains a given perk half the time, so 40 attempts are ample.
    // The loop stops at the first success.
    for (int i = 0; i < 40 && !offeredAgain; ++i)
        for (Perk* p : perks->GetRandomPerks(3)) offeredAgain = offeredAgain || p == taken;
    EXPECT_TRUE(offeredAgain);
}

TEST_F(PerkFrameworkTest, PerksAreBuiltInOrderWithTheValuesInForceAtCreation) {
    Remote(R"({"IncreaseMaxHealthValue": 35, "IncreaseDamageAvailable": false})");
    Fighter* before = SpawnCharacter("Before", {}, "");
    // This document leaves out the damage key, so that perk is available again for the second
    // character while the first one keeps it switched off.
    Remote(R"({"IncreaseMaxHealthValue": 50})");
    Fighter* after = SpawnCharacter("After", {}, "");
    // The order is part of what is tested: other tests pick perks by index, such as 1 for the
    // health perk.
    const char* names[] = {"Increase Speed", "Increase health", "Increase damage", "Increase projectile range",
                           "Reduce reload speed", "Additional ammo"};
    const auto& list = PerksOf(before)->Perks();
    // Stops the test on a wrong size, because the loop and the checks below index the list
    // directly.
    ASSERT_EQ(list.size(), 6u);
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(list[i]->Name, names[i]);
    // A later remote update does not reach perks that exist.
    EXPECT_EQ(list[1]->Description(), "+35 max health");
    EXPECT_FALSE(list[2]->IsAvailable());
    EXPECT_EQ(PerksOf(after)->Perks()[1]->Description(), "+50 max health");
    EXPECT_TRUE(PerksOf(after)->Perks()[2]->IsAvailable());
}

// A perk of each target kind that records where it was applied and removed.
template <class Base>
class Recorder : public Base {
public:
    Recorder() : Base("Recorder") {}
    void Apply(Engine::SceneObject* target) override {
        // The base checks the target and throws on the wrong kind. As it runs first, only accepted
        // targets reach the list.
        Base::Apply(target);
        applied.push_back(target);
    }
    void Remove(Engine::SceneObject* target) override {
        // Same order as in Apply: a rejected target is not recorded.
        Base::Remove(target);
        removed.push_back(target);
    }
    std::vector<Engine::SceneObject*> applied, removed;
};

TEST_F(PerkFrameworkTest, TakingAPerkAppliesItToItsKindOfTarget) {
    Fighter* fighter = SpawnCharacter("Fighter");
    auto* perks = PerksOf(fighter);
    // These perks are not in the manager's own list, as TakePerk accepts any perk. SelectedPerks
    // keeps their addresses, so they have to live until RemovePerks has run.
    Recorder<Perks::CharacterPerk> onCharacter;
    Recorder<Perks::WeaponPerk> onWeapon;
    Recorder<Perks::ProjectilePerk> onProjectiles;
    perks->TakePerk(onCharacter);
    perks->TakePerk(onWeapon);
    perks->TakePerk(onProjectiles);
    perks->TakePerk(onWeapon);  // twice: the same object twice
    EXPECT_EQ(onCharacter.applied, std::vector<Engine::SceneObject*>{&fighter->Host()});
    auto* weapon = WeaponOf(fighter);
    EXPECT_EQ(onWeapon.applied, (std::vector<Engine::SceneObject*>{&weapon->Host(), &weapon->Host()}));
    // Every pooled projectile, whether seated, flying or idle.
    ASSERT_EQ(onProjectiles.applied.size(), 40u);
    // Forty records and forty distinct objects show that no projectile was reached twice, and the
    // loop below shows that none in the pool was left out.
    std::set<Engine::SceneObject*> distinct(onProjectiles.applied.begin(), onProjectiles.applied.end());
    EXPECT_EQ(distinct.size(), 40u);
    for (const auto& p : weapon->Pool()->GetPool()) EXPECT_TRUE(distinct.count(&p->Host()));
    // The list keeps the order of taking and its duplicates, so the weapon perk stands in it
    // twice.
    EXPECT_EQ(perks->SelectedPerks, (std::vector<Perk*>{&onCharacter, &onWeapon, &onProjectiles, &onWeapon}));

    // Removing goes from the last to the first, on the same targets, and empties the list.
    perks->RemovePerks();
    EXPECT_TRUE(perks->SelectedPerks.empty());
    // One removal for each time the perk was taken, both on the same weapon.
    EXPECT_EQ(onWeapon.removed.size(), 2u);
    EXPECT_EQ(onProjectiles.removed.size(), 40u);
    EXPECT_EQ(onCharacter.removed, onCharacter.applied);
}

TEST_F(PerkFrameworkTest, WithoutAWeaponTheWeaponAndProjectilePerksAreRecordedButAppliedToNothing) {
    Fighter* fighter = SpawnCharacter("Unarmed", {}, "");
    auto* perks = PerksOf(fighter);
    Recorder<Perks::WeaponPerk> onWeapon;
    Recorder<Perks::ProjectilePerk> onProjectiles;
    // The perks throw when applied to null, so this also shows that TakePerk leaves out Apply when
    // there is no weapon, and does not pass on an empty target.
    perks->TakePerk(onWeapon);
    perks->TakePerk(onProjectiles);
    EXPECT_EQ(perks->SelectedPerks.size(), 2u);
    EXPECT_TRUE(onWeapon.applied.empty());
    EXPECT_TRUE(onProjectiles.applied.empty());
}

TEST_F(PerkFrameworkTest, TheWrongKindOfTargetRaisesTheBasesMessage) {
    Fighter* fighter = SpawnCharacter("Fighter");
    Engine::SceneObject* character = &fighter->Host();
    Engine::SceneObject* weapon = &WeaponOf(fighter)->Host();
    // Any projectile of the pool will do; it serves as the right target in the closing check.
    Engine::SceneObject* projectile = &WeaponOf(fighter)->Pool()->GetPool()[0]->Host();
    Recorder<Perks::CharacterPerk> onCharacter;
    Recorder<Perks::WeaponPerk> onWeapon;
    Recorder<Perks::ProjectilePerk> onProjectiles;
    struct Case {
        Perk* perk;
        Engine::SceneObject* target;
        std::string applyMessage, removeMessage;
    };
    // Each kind of perk meets an object of another kind. The last row passes null, which must give
    // the same message as a wrong object and not crash.
    const Case cases[] = {
        {&onCharacter, weapon, "You're trying to apply the character's perk to the non-character game object.",
         "You're trying to remove the character's perk on the non-character game object."},
        {&onWeapon, character, "You're trying to apply the weapon's perk to the non-weapon game object.",
         "You're trying to remove the weapon's perk on the non-weapon game object."},
        {&onProjectiles, weapon, "You're trying to apply the projectile's perk to the non-projectile game object.",
         "You're trying to remove the projectile's perk on the non-projectile game object."},
        {&onWeapon, nullptr, "You're trying to apply the weapon's perk to the non-weapon game object.",
         "You're trying to remove the weapon's perk on the non-weapon game object."},
    };
    for (const Case& c : cases) {
        for (bool apply : {true, false}) {
            try {
                apply ? c.perk->Apply(c.target) : c.perk->Remove(c.target);
                // Reached only if the call above did not throw, in which case the test fails with
                // the message it was waiting for.
                ADD_FAILURE() << "no exception for " << c.applyMessage;
            } catch (const std::runtime_error& e) {
                EXPECT_EQ(e.what(), apply ? c.applyMessage : c.removeMessage);
            }
        }
    }
    // The counterpart to the rows above: a matching target is accepted, so the errors come from
    // the kind of target and not from the perk.
    EXPECT_NO_THROW(onProjectiles.Apply(projectile));
    // The failed Apply threw in the base class, before the recorder could note the weapon.
    EXPECT_TRUE(onCharacter.applied.empty());
}

TEST_F(PerkFrameworkTest, ABotTakesOneRandomPerkPerLevelGainedAndNoneForItsFirstLevel) {
    Fighter* bot = SpawnCharacter("Bot");
    auto* perks = PerksOf(bot);
    // Added after the first level is set, as Character::SetBotState adds it.
    bot->Host().AddComponent<Perks::BotPerkSelectionLogic>();
    // A second bot with the same logic shows whether each one listens to its own score only.
    Fighter* other = SpawnCharacter("Other");
    other->Host().AddComponent<Perks::BotPerkSelectionLogic>();
    EXPECT_TRUE(perks->SelectedPerks.empty());

    // Taken after both characters exist and just before the score, so that replaying it gives the
    // bot's own choices. Each is one draw of an index from 0 to 5, in the order of the levels
    // gained.
    Engine::Random copy = t.runtime.GetRandom();
    bot->Score->AddScore(600);  // level 1 to 3 in one gain
    ASSERT_EQ(bot->Score->CurrentLvl(), 3);
    // Two levels gained mean two perks, even though they came from one call.
    ASSERT_EQ(perks->SelectedPerks.size(), 2u);
    // Drawn over the whole list, ignoring availability and earlier choices.
    for (Perk* taken : perks->SelectedPerks)
        EXPECT_EQ(taken, perks->Perks()[static_cast<size_t>(copy.Range(0, 6))].get());
    EXPECT_TRUE(PerksOf(other)->SelectedPerks.empty());  // another character's level-ups are not its own
    // The total is now 900, which brings one more level and so one more perk.
    bot->Score->AddScore(300);
    EXPECT_EQ(perks->SelectedPerks.size(), 3u);
}

TEST_F(PerkFrameworkTest, BotsIgnoreAvailabilityAndTheSeamAddsTheirLogic) {
    // With everything switched off, offers and bots part ways: GetRandomPerks has nothing to give,
    // but a bot still draws from the full list.
    Remote(R"({"IncreaseSpeedAvailable": false, "IncreaseMaxHealthAvailable": false, "IncreaseDamageAvailable": false,
               "AdditionalAmmoAvailable": false, "ReduceReloadSpeedAvailable": false,
               "IncreaseProjectileRangeAvailable": false})");
    Fighter* bot = SpawnCharacter("Bot");
    // SetBotState attaches the selection logic itself here, where the previous test adds it by
    // hand.
    bot->SetBotState(true, Bots::BotDifficulty::Easy);
    ASSERT_NE(bot->GetComponent<Perks::BotPerkSelectionLogic>(), nullptr);
    EXPECT_TRUE(PerksOf(bot)->GetRandomPerks(3).empty());
    // 250 points are enough for level 2, so exactly one perk is taken.
    bot->Score->AddScore(250);
    EXPECT_EQ(PerksOf(bot)->SelectedPerks.size(), 1u);

    Fighter* player = SpawnCharacter("Player");
    // With false no logic is attached, so the same 250 points leave the list empty.
    player->SetBotState(false, Bots::BotDifficulty::Easy);
    EXPECT_EQ(player->GetComponent<Perks::BotPerkSelectionLogic>(), nullptr);
    player->Score->AddScore(250);
    EXPECT_TRUE(PerksOf(player)->SelectedPerks.empty());  // the player chooses on the panel
}

TEST_F(PerkFrameworkTest, RepositoriesHoldTheirDefaultsFromCreationAndRejectUnknownKinds) {
    auto* available = PerkAvailableRepository::Instance();
    auto* values = PerkValueRepository::Instance();
    ASSERT_NE(available, nullptr);
    ASSERT_NE(values, nullptr);
    EXPECT_TRUE(available->GetPerkAvailable(PerkName::IncreaseDamage));
    EXPECT_FALSE(available->ThroughWallsAvailable());
    EXPECT_FLOAT_EQ(values->GetPerkValue(PerkName::IncreaseMaxHealth), 20.0f);
    EXPECT_FLOAT_EQ(values->ReduceReloadSpeedValue(), 0.2f);
    EXPECT_STREQ(PerkValueRepository::IncreaseDamageValueKey, "IncreaseDamageValue");
    EXPECT_NE(values->DefaultField("IncreaseDamageValueDefaultValue"), nullptr);
    EXPECT_NE(available->DefaultField("IncreaseDamageAvailableDefaultAvailable"), nullptr);
    // ThroughWalls has an availability but no strength, so asking for its value is an error, just
    // as with a number outside the enum.
    EXPECT_THROW(values->GetPerkValue(PerkName::ThroughWalls), Engine::ArgumentOutOfRangeException);
    EXPECT_THROW(values->GetPerkValue(static_cast<PerkName>(7)), Engine::ArgumentOutOfRangeException);
    EXPECT_THROW(available->GetPerkAvailable(static_cast<PerkName>(-1)), Engine::ArgumentOutOfRangeException);

    // Remote values replace the defaults on every completion; a key that goes away returns to
    // its default; a value that is not a number reads as the default.
    Remote(R"({"IncreaseMaxHealthValue": 30, "ThroughWallsAvailable": true})");
    EXPECT_FLOAT_EQ(values->IncreaseMaxHealthValue(), 30.0f);
    EXPECT_TRUE(available->ThroughWallsAvailable());
    // The health key is gone from this document, so its 30 falls back to 20. NaN and the text give
    // the defaults 0.5 and 2.
    Remote(R"({"IncreaseSpeedValue": NaN, "AdditionalAmmoValue": "lots"})");
    EXPECT_FLOAT_EQ(values->IncreaseMaxHealthValue(), 20.0f);
    EXPECT_FLOAT_EQ(values->IncreaseSpeedValue(), 0.5f);
    EXPECT_FLOAT_EQ(values->AdditionalAmmoValue(), 2.0f);
}

// A character cloned in the very frame the repositories are made (the first frame of a scene)
// already builds its perks from the defaults.
TEST(PerkRepositoryLifeTest, ACharacterMadeWithTheRepositoriesGetsTheDefaults) {
    // Uses its own runtime because the PerkWorld constructor runs a frame after making the
    // repositories, and this case needs none in between.
    Testing::TestRuntime t;
    t.runtime.Instantiate(t.runtime.Resources().RequireTemplate("Balance\\Repositories"));
    Engine::SceneObject& o = t.runtime.CreateObject("Fighter");
    // A bare object with only the manager will do, as the perks are built when the component is
    // added.
    auto* perks = o.AddComponent<Character::PerkManager>();
    ASSERT_EQ(perks->Perks().size(), 6u);
    for (const auto& p : perks->Perks()) EXPECT_TRUE(p->IsAvailable()) << p->Name;
    EXPECT_EQ(perks->Perks()[1]->Description(), "+20 max health");
}

class NoRepositoriesTest : public Testing::PerkWorld {
protected:
    // Leaves out the repositories, so every perk is built without a source for its strength or
    // availability.
    NoRepositoriesTest() : PerkWorld(false) {}
};

TEST_F(NoRepositoriesTest, PerksAreUnavailableOfStrengthZeroWithOneWarningAndBotsStillLevel) {
    // Has to exist before the spawn, because the warning is logged while the perks are built. Six
    // perks miss their values, yet only one message may appear.
    Testing::LogCapture log;
    Fighter* bot = SpawnCharacter("Bot");
    EXPECT_EQ(log.Count("the perk repositories are missing"), 1u);
    auto* perks = PerksOf(bot);
    for (const auto& p : perks->Perks()) EXPECT_FALSE(p->IsAvailable()) << p->Name;
    EXPECT_TRUE(perks->GetRandomPerks(3).empty());
    bot->Host().AddComponent<Perks::BotPerkSelectionLogic>();
    // Read before the level-up, to compare with afterwards. The bot's perk is drawn at random, so
    // the checks look at both the holder and the maximum health.
    const int holder = WeaponOf(bot)->MaxBulletsInHolder;
    bot->Score->AddScore(250);
    ASSERT_EQ(perks->SelectedPerks.size(), 1u);  // a perk of strength 0 changes nothing
    EXPECT_EQ(WeaponOf(bot)->MaxBulletsInHolder, holder);
    EXPECT_EQ(bot->GetMaxHealth(), 100);

    // A bot without a perk manager takes nothing, and nothing fails.
    Fighter* bare = SpawnCharacter("Bare");
    // The manager is disabled, destroyed and given a frame before the logic is added, so the
    // level-up finds no manager to take a perk with.
    bare->Host().GetComponent<Character::PerkManager>()->SetEnabled(false);
    t.runtime.Destroy(*bare->Host().GetComponent<Character::PerkManager>());
    Frames(1);
    bare->Host().AddComponent<Perks::BotPerkSelectionLogic>();
    EXPECT_NO_THROW(bare->Score->AddScore(250));
    // The level still rises, so the missing manager did not interrupt the scoring.
    EXPECT_EQ(bare->Score->CurrentLvl(), 2);
}

}  // namespace
