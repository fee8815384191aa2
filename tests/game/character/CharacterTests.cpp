// Health, death, respawn, kill credit, score and levels of characters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Character/Character.h"
#include "Character/LevelRepository.h"
#include "Character/PlayerInfo.h"
#include "Character/Score.h"
#include "Events/EventManager.h"
#include "Interface/IDamageable.h"
#include "Managers/GameLogic.h"
#include "Weapons/IOwnedBy.h"
#include "support/TestSupport.h"

using namespace Development;
using Events::EventManager;
using Fighter = Development::Character::Character;

namespace {

// A damage source; owned when given an owner, like a weapon, else like the zone.
class Source : public Interface::IDamageable, public Weapons::IOwnedBy {
public:
    // A source with no owner answers null from GetOwner; the owner is a plain pointer, so its
    // scene object must outlive the hits dealt with this source.
    explicit Source(int damage, Engine::SceneObject* owner = nullptr) : damage(damage), owner(owner) {}
    int GetBaseDamage() const override { return damage; }
    void SetBaseDamage(int v) override { damage = v; }
    int GetDamage() override { return damage; }
    Weapons::DamageType GetDamageType() const override { return Weapons::DamageType::Simple; }
    void SetDamageType(Weapons::DamageType) override {}
    Engine::SceneObject* GetOwner() const override { return owner; }
    void SetOwner(Engine::SceneObject* o) override { owner = o; }

private:
    int damage;
    Engine::SceneObject* owner;
};

// The zone: damage without an owner.
class Zone : public Interface::IDamageable {
public:
    // Ten times the 100 health a character starts with, so one hit kills. The class doesn't
    // implement IOwnedBy, so there is no owner to ask for.
    int GetBaseDamage() const override { return 1000; }
    void SetBaseDamage(int) override {}
    int GetDamage() override { return 1000; }
    Weapons::DamageType GetDamageType() const override { return Weapons::DamageType::Simple; }
    void SetDamageType(Weapons::DamageType) override {}
};

// Runs characters in a small runtime and writes the death, spawn, score and level events into one
// journal, in the order they are raised. Tests compare the whole journal, so an extra, missing or
// reordered event fails them.
class CharacterTest : public ::testing::Test {
protected:
    // Adding the components already raises an event: a new Score announces level 1. Tests that
    // compare the journal therefore clear it after spawning.
    Fighter* Spawn(const std::string& name) {
        Engine::SceneObject& o = t.runtime.CreateObject(name);
        o.SetTag("Player");
        o.AddComponent<Development::Character::PlayerInfo>();
        o.AddComponent<Development::Character::Score>();
        return o.AddComponent<Fighter>();
    }
    void SetUp() override {
        EventManager::OnCharacterDead.AddListener(deaths);
        EventManager::OnPlayerSpawned.AddListener(spawns);
        EventManager::OnPlayerScoreChanged.AddListener(scores);
        EventManager::OnPlayerLevelChanged.AddListener(levels);
    }
    // The events are static and outlive the fixture, while the callbacks capture it. Without this
    // removal, a later test's events would call into a destroyed object.
    void TearDown() override {
        EventManager::OnCharacterDead.RemoveListener(deaths);
        EventManager::OnPlayerSpawned.RemoveListener(spawns);
        EventManager::OnPlayerScoreChanged.RemoveListener(scores);
        EventManager::OnPlayerLevelChanged.RemoveListener(levels);
    }

    Testing::TestRuntime t;
    std::vector<std::string> journal;
    // Notes whether the host is still switched on while the event runs: a dying character is
    // announced before it is deactivated, a respawned one after it is active again.
    Events::DieEvent::Callback deaths{[this](Fighter* c, Interface::IDamageable*) {
        journal.push_back("dead " + c->Host().Name() + (c->Host().ActiveSelf() ? " active" : " inactive"));
    }};
    Events::PlayerSpawned::Callback spawns{[this](Fighter* c) {
        journal.push_back("spawned " + c->Host().Name() + (c->Host().ActiveSelf() ? " active" : " inactive"));
    }};
    Events::PlayerScoreChangedEvent::Callback scores{
        [this](Engine::SceneObject* o, int v) { journal.push_back("score " + o->Name() + " " + std::to_string(v)); }};
    Events::PlayerScoreChangedEvent::Callback levels{
        [this](Engine::SceneObject* o, int v) { journal.push_back("level " + o->Name() + " " + std::to_string(v)); }};
};

TEST_F(CharacterTest, StartsWithFullHealthAfterItsFirstFrame) {
    Fighter* c = Spawn("bob");
    // The maximum is filled in by the first frame, so the other tests run one before they deal
    // damage or set health.
    EXPECT_EQ(c->GetMaxHealth(), 0);
    t.Frames(1);
    EXPECT_EQ(c->GetHealth(), 100);
    EXPECT_EQ(c->GetMaxHealth(), 100);
    EXPECT_FALSE(c->IsDead);
}

TEST_F(CharacterTest, HealthWritesClampAndAlwaysNotify) {
    Fighter* c = Spawn("bob");
    t.Frames(1);
    std::vector<std::pair<int, int>> changes;
    c->OnHealthChanged.AddListener([&](int a, int b) { changes.emplace_back(a, b); });
    c->SetHealth(100);
    c->SetHealth(-5);
    c->SetHealth(250);
    // Each pair is the health before and after the write. Writing 100 over 100 still notifies, -5
    // stops at 0, and 250 stops at the maximum of 100.
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{100, 100}, {100, 0}, {0, 100}}));

    struct Case {
        int set, expectedMax;
    };
    // The maximum has a floor of 100, and it isn't the highest value so far: after 130, writing -1
    // brings it back to 100 rather than leaving it at 130.
    for (const Case k : {Case{60, 100}, Case{100, 100}, Case{130, 130}, Case{-1, 100}}) {
        c->SetHealth(70);
        c->SetMaxHealth(k.set);
        EXPECT_EQ(c->GetMaxHealth(), k.expectedMax) << k.set;
        EXPECT_EQ(c->GetHealth(), 70) << "the maximum leaves health alone";
    }
}

TEST_F(CharacterTest, TwoLethalHitsInOneFrameRaiseOneDeath) {
    Fighter* victim = Spawn("victim");
    Fighter* killer = Spawn("killer");
    t.Frames(1);
    journal.clear();
    Source shot(150, &killer->Host());
    victim->TakeDamage(&shot);
    victim->TakeDamage(&shot);
    // The second hit finds the victim dead and adds no event, score or kill. The killer scores the
    // shot's full 150, though the victim had only 100 health to lose, and the score comes after
    // the death. 150 is short of the 250 for level 2, so no level event follows.
    EXPECT_EQ(journal, (std::vector<std::string>{"dead victim active", "score killer 150"}));
    EXPECT_TRUE(victim->IsDead);
    EXPECT_FALSE(victim->Host().ActiveSelf());
    EXPECT_EQ(killer->PlayerInfo->Kills, 1);
    EXPECT_EQ(victim->PlayerInfo->Deaths, 1);
    EXPECT_EQ(killer->PlayerInfo->Deaths, 0);
}

TEST_F(CharacterTest, TheZoneKillsWithoutCreditingAnybody) {
    Fighter* victim = Spawn("victim");
    // Stands by to show that an ownerless kill isn't credited to some other character either.
    Fighter* bystander = Spawn("bystander");
    t.Frames(1);
    journal.clear();
    Zone zone;
    victim->TakeDamage(&zone);
    EXPECT_EQ(victim->PlayerInfo->Deaths, 1);
    EXPECT_EQ(bystander->PlayerInfo->Kills, 0);
    EXPECT_EQ(victim->PlayerInfo->Kills, 0);
    EXPECT_EQ(bystander->Score->CurrentScore(), 0);
    EXPECT_EQ(journal, (std::vector<std::string>{"dead victim active"}));
}

TEST_F(CharacterTest, AKillByOnesOwnSourceCountsAKillAndADeath) {
    Fighter* c = Spawn("reckless");
    t.Frames(1);
    // Victim and owner are the same character, so both counters land on one PlayerInfo.
    Source own(500, &c->Host());
    c->TakeDamage(&own);
    EXPECT_EQ(c->PlayerInfo->Kills, 1);
    EXPECT_EQ(c->PlayerInfo->Deaths, 1);
}

TEST_F(CharacterTest, RespawnKeepsTheRaisedMaximumScoreAndLevel) {
    Fighter* c = Spawn("bob");
    Fighter* killer = Spawn("killer");
    t.Frames(1);
    // 300 lies between the 250 that gives level 2 and the 550 that gives level 3.
    c->Score->AddScore(300);
    c->SetMaxHealth(140);
    Source shot(1000, &killer->Host());
    c->TakeDamage(&shot);
    journal.clear();
    c->Respawn({3, 0, 4});
    // Respawning raises just the spawn event: score and level are kept, not granted again, so no
    // listener sees a second level-up.
    EXPECT_EQ(journal, (std::vector<std::string>{"spawned bob active"}));
    // Health is refilled to the raised maximum, not to the initial 100.
    EXPECT_EQ(c->GetHealth(), 140);
    EXPECT_EQ(c->GetMaxHealth(), 140);
    EXPECT_FALSE(c->IsDead);
    EXPECT_EQ(c->Host().Position(), Engine::Vector3(3, 0, 4));
    EXPECT_EQ(c->Score->CurrentScore(), 300);
    EXPECT_EQ(c->Score->CurrentLvl(), 2);
    EXPECT_EQ(c->PlayerInfo->Deaths, 1);
}

TEST_F(CharacterTest, OnlyThePlayerCountsItsLifetime) {
    Fighter* player = Spawn("player");
    Fighter* bot = Spawn("bot");
    player->IsPlayer = true;
    t.Frames(60);  // counted from its first frame on
    // Sixty frames make one second, a sixtieth each; the tolerance absorbs the rounding of adding
    // them up.
    EXPECT_NEAR(player->Lifetime, 1.0f, 1e-3);
    EXPECT_EQ(bot->Lifetime, 0.0f);
}

TEST(LevelRepositoryTest, ThresholdsFollowTheCurve) {
    // Entry n is the total score at which level n is left for n + 1. The steps grow by 50 from
    // 250, so the total is 25 * n * (n + 9): for n = 2, 25 * 2 * 11 = 550.
    const int expected[] = {0, 250, 550, 900, 1300, 1750, 2250, 2800, 3400, 4050, 4750};
    for (int level = 0; level <= 10; ++level)
        EXPECT_EQ(Development::Character::LevelRepository::GetExpToNewLevel(level), expected[level]) << level;
    // The curve's formula would give -450 here; levels below zero read as 0 instead.
    EXPECT_EQ(Development::Character::LevelRepository::GetExpToNewLevel(-3), 0);
}

TEST_F(CharacterTest, ScoreRaisesLevelsOneEventEachAfterTheScoreEvent) {
    Fighter* c = Spawn("c");
    EXPECT_EQ(journal, (std::vector<std::string>{"level c 1"}));  // written on creation
    journal.clear();
    c->Score->AddScore(150);
    EXPECT_EQ(c->Score->CurrentLvl(), 1);
    c->Score->AddScore(100);
    // Reaching a threshold exactly is enough: 150 + 100 = 250 gives level 2.
    EXPECT_EQ(journal, (std::vector<std::string>{"score c 150", "score c 250", "level c 2"}));

    Fighter* d = Spawn("d");
    journal.clear();
    d->Score->AddScore(600);
    // One gain may pass several thresholds: 600 is beyond both 250 and 550, so the score is
    // announced once, then levels 2 and 3 in turn.
    EXPECT_EQ(journal, (std::vector<std::string>{"score d 600", "level d 2", "level d 3"}));
}

TEST_F(CharacterTest, ALevelUpAddsHealthThroughGameLogic) {
    auto* logic = t.runtime.CreateObject("logic").AddComponent<Managers::GameLogic>();
    logic->HealthForLevel = 20;
    Fighter* c = Spawn("c");
    t.Frames(1);  // the first frame resets health to 100 of 100
    EXPECT_EQ(c->GetHealth(), 100);
    // Below the maximum on purpose, so that adding health can be told from refilling it.
    c->SetHealth(70);
    c->Score->AddScore(250);
    // Reaching level 2 adds the 20 to both values: health goes from 70 to 90 and the maximum from
    // 100 to 120.
    EXPECT_EQ(c->GetHealth(), 90);
    EXPECT_EQ(c->GetMaxHealth(), 120);
}

}  // namespace
