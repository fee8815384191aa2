// Score gems, aid kits and the pickup manager.
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "Character/Score.h"
#include "Events/EventManager.h"
#include "MatchFixture.h"
#include "Managers/PickupManager.h"
#include "Pickups/AidKit.h"
#include "Pickups/ScoreGemPickup.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshRenderer.h"

using namespace Development;
using Engine::Vector3;
using Pickups::AidKit;
using Pickups::ScoreGemPickup;
using Testing::Fighter;

namespace {

// Drives gems, aid kits and the pickup manager inside a simulated match world, then reads the
// outcome from the manager's lists, the fighters' score and health, and the scene. The constructor
// creates the manager before a test places its first gem or kit. Tests call OnTriggerEnter
// directly with a collider from Body, walk a character in under physics, or raise the static
// OnCharacterDead event. Frames then moves the simulated clock read by Now, and waits are compared
// with tolerances of one or two sixtieths of a second.
class PickupTest : public Testing::MatchWorld {
protected:
    PickupTest() {
        manager = rt().Instantiate(rt().Resources().RequireTemplate("Managers\\Pickups")).GetComponent<Managers::PickupManager>();
    }
    ScoreGemPickup* Gem(Vector3 at) {
        Engine::SceneObject& o = rt().Instantiate(rt().Resources().RequireTemplate("Pickups\\ScoreGem"));
        o.SetPosition(at);
        return o.GetComponent<ScoreGemPickup>();
    }
    AidKit* Kit(Vector3 at) {
        Engine::SceneObject& o = rt().Instantiate(rt().Resources().RequireTemplate("Pickups\\AidKit"));
        o.SetPosition(at);
        return o.GetComponent<AidKit>();
    }
    // A character's collider touching a pickup.
    Engine::Collider& Body(Fighter* f) {
        // An existing collider is reused, so asking twice for the same fighter does not add a
        // second one.
        if (auto* c = f->Host().GetComponent<Engine::Collider>()) return *c;
        return *f->Host().AddComponent<Engine::SphereCollider>();
    }
    bool Listed(const ScoreGemPickup* gem) const {
        for (const auto& g : manager->ScoreGems())
            if (g.Get() == gem) return true;
        return false;
    }
    // Entries whose kit is gone stay in the manager's list and test false, so the list's size
    // alone would overstate how many kits are left.
    size_t LiveKits() const {
        size_t n = 0;
        for (const auto& k : manager->AidKits()) n += k ? 1 : 0;
        return n;
    }

    Managers::PickupManager* manager = nullptr;
};

TEST_F(PickupTest, AGemComesBackAfterAWholeNumberOfSecondsFromFromUpToButNotIncludingTo) {
    // RespawnTimeFrom 5, RespawnTimeTo 10: thirty gems collected at the same moment.
    std::vector<ScoreGemPickup*> gems;
    // The gems stand 3 apart from x 0 to 87 and the collector 10 units off on z, so the explicit
    // trigger calls below do the collecting.
    for (int i = 0; i < 30; ++i) gems.push_back(Gem({static_cast<float>(i) * 3.0f, 0, 0}));
    Fighter* collector = MakeFighter("collector", {0, 0, -10}, true);
    Frames(1);
    std::map<const ScoreGemPickup*, double> back;
    // emplace keeps the first time recorded for a gem; a later spawn of the same gem would not
    // overwrite it.
    const Events::ScoreGemEvent::Callback spawned([&](ScoreGemPickup* g) { back.emplace(g, Now()); });
    Events::EventManager::ScoreGemSpawned.AddListener(spawned);
    const double pickedAt = Now();
    for (ScoreGemPickup* gem : gems) gem->OnTriggerEnter(Body(collector));
    EXPECT_EQ(collector->Score->CurrentScore(), 30 * 100);
    // Collecting hides a gem rather than destroying it: the object and its components stay
    // reachable, which is why the pointers can be used again after the respawn.
    for (ScoreGemPickup* gem : gems) {
        EXPECT_FALSE(gem->IsActive);
        EXPECT_FALSE(gem->GetComponent<Engine::MeshRenderer>()->Enabled());
        EXPECT_FALSE(gem->GetComponent<Engine::Collider>()->Enabled());
        EXPECT_FALSE(Listed(gem));
    }
    while (Now() - pickedAt < 11) Frames(1);
    // The callback holds references to locals while the event is static, so it has to come off
    // before the test returns. Doing it here also precedes the ASSERT below, which can return
    // early.
    Events::EventManager::ScoreGemSpawned.RemoveListener(spawned);

    std::set<long> waits;
    for (ScoreGemPickup* gem : gems) {
        ASSERT_EQ(back.count(gem), 1u);
        const double waited = back[gem] - pickedAt;
        // Rounding finds the nearest whole wait and the next check allows one frame around it:
        // 7.016 s gives 7 and a difference of 0.016, just inside 1/60.
        const long whole = std::lround(waited);
        EXPECT_NEAR(waited, static_cast<double>(whole), 1.0 / 60.0 + 1e-6);
        EXPECT_GE(whole, 5);
        // With 5 as the start and 10 excluded, the possible waits are 5, 6, 7, 8 and 9.
        EXPECT_LE(whole, 9);
        waits.insert(whole);
        EXPECT_TRUE(gem->IsActive);
        EXPECT_TRUE(gem->GetComponent<Engine::MeshRenderer>()->Enabled());
        EXPECT_TRUE(gem->GetComponent<Engine::Collider>()->Enabled());
        EXPECT_TRUE(Listed(gem));
    }
    EXPECT_GE(waits.size(), 3u);  // the wait is drawn, not fixed
}

TEST_F(PickupTest, AnEmptyRespawnRangeWaitsExactlyItsStart) {
    ScoreGemPickup* gem = Gem({0, 0, 0});
    // A start above the end leaves nothing to draw from, and the wait is then the start itself, 3
    // seconds.
    gem->RespawnTimeFrom = 3;
    gem->RespawnTimeTo = 2;
    Fighter* collector = MakeFighter("collector", {0, 0, -10}, false);
    Frames(1);
    const double pickedAt = Now();
    gem->OnTriggerEnter(Body(collector));
    while (!gem->IsActive) Frames(1);
    EXPECT_NEAR(Now() - pickedAt, 3.0, 1.0 / 60.0 + 1e-6);
}

TEST_F(PickupTest, OnlyAPlayerTaggedColliderWithAScoreCollectsButEveryPlayerTagPlaysTheEffect) {
    ScoreGemPickup* gem = Gem({4, 0, 2});
    Frames(1);
    EXPECT_TRUE(gem->GetComponent<Engine::Collider>()->IsTrigger());
    Engine::SceneObject& untagged = rt().CreateObject("rock");
    gem->OnTriggerEnter(*untagged.AddComponent<Engine::SphereCollider>());
    EXPECT_EQ(rt().Find("Sparkle(Clone)"), nullptr);

    Engine::SceneObject& scoreless = rt().CreateObject("scoreless");
    // The tag alone lets the effect play; without a Score there is nobody to credit, so the gem
    // stays active.
    scoreless.SetTag("Player");
    gem->OnTriggerEnter(*scoreless.AddComponent<Engine::SphereCollider>());
    Engine::SceneObject* effect = rt().Find("Sparkle(Clone)");
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(gem->IsActive);  // played, not collected
    // The effect appears one unit above the gem, which stands at (4, 0, 2).
    EXPECT_EQ(effect->Position(), (Vector3{4, 1, 2}));
    EXPECT_EQ(effect->LocalScale(), (Vector3{2, 2, 2}));
    EXPECT_NEAR(effect->EulerAngles().y, 90.0f, 1e-3f);
    const double playedAt = Now();
    while (rt().Find("Sparkle(Clone)") && Now() - playedAt < 3) Frames(1);
    // The loop above gives up at 3 seconds, so an effect that never goes away fails here instead
    // of hanging the test.
    EXPECT_NEAR(Now() - playedAt, 2.5, 2.0 / 60.0);
}

TEST_F(PickupTest, ACharacterWalkingIntoAGemCollectsItOnce) {
    // With a physics world running, the contact comes from movement and not from a direct
    // OnTriggerEnter call.
    rt().AddSystem<Engine::PhysicsWorld>(rt());
    ScoreGemPickup* gem = Gem({0, 0, 3});
    Fighter* walker = MakeFighter("walker", {0, 0, 0}, false);
    auto* mover = walker->Host().AddComponent<Engine::CharacterController>();
    mover->SetCenter({0, 1, 0});
    Frames(2);
    for (int i = 0; i < 60; ++i) {
        // Sixty steps of 0.1 lead from z 0 to about 6, past the gem at 3. The walker overlaps it
        // for several frames, yet the score must show a single award of 100.
        mover->Move({0, 0, 0.1f});
        Frames(1);
    }
    EXPECT_EQ(walker->Score->CurrentScore(), 100);
    EXPECT_FALSE(gem->IsActive);
}

TEST_F(PickupTest, EveryDeathDropsAKitAtChanceOneAndNoneAtChanceZero) {
    Fighter* victim = MakeFighter("victim", {3, 0, 7}, false);
    Frames(1);
    // Each invocation counts as a death of its own, even for the same victim within one frame.
    for (int i = 0; i < 10; ++i) Events::EventManager::OnCharacterDead.Invoke(victim, nullptr);
    ASSERT_EQ(manager->AidKits().size(), 10u);
    for (const auto& kit : manager->AidKits()) {
        ASSERT_TRUE(kit);
        EXPECT_EQ(kit->Host().Position(), (Vector3{3, 0.2f, 7}));
    }
    manager->AidKitChance = 0;
    // Two hundred tries make it very likely that even a small remaining chance would add a kit.
    for (int i = 0; i < 200; ++i) Events::EventManager::OnCharacterDead.Invoke(victim, nullptr);
    EXPECT_EQ(manager->AidKits().size(), 10u);
}

TEST_F(PickupTest, AKitHealsItsFirstToucherAndIsUsedUpAlsoAtFullHealth) {
    AidKit* kit = Kit({0, 0, 0});
    AidKit* second = Kit({10, 0, 0});
    Fighter* hurt = MakeFighter("hurt", {0, 0, 0}, false);
    Fighter* late = MakeFighter("late", {0, 0, 0}, false);
    Fighter* healthy = MakeFighter("healthy", {10, 0, 0}, false);
    Frames(1);
    hurt->SetHealth(50);
    late->SetHealth(10);
    kit->OnTriggerEnter(Body(hurt));
    kit->OnTriggerEnter(Body(late));  // the same step: the kit is already used
    // The kit gives 40 health, from 50 to 90; the second fighter stays at 10 because no frame has
    // to pass for the kit to count as used.
    EXPECT_EQ(hurt->GetHealth(), 90);
    EXPECT_EQ(late->GetHealth(), 10);
    second->OnTriggerEnter(Body(healthy));
    EXPECT_EQ(healthy->GetHealth(), 100);
    Frames(1);
    EXPECT_EQ(rt().FindObjectsOfType<AidKit>().size(), 0u);
}

TEST_F(PickupTest, AnUntouchedKitGoesWithinItsLifetimeAndReadsAsAbsent) {
    Fighter* victim = MakeFighter("victim", {0, 0, 0}, false);
    Frames(1);
    for (int i = 0; i < 12; ++i) Events::EventManager::OnCharacterDead.Invoke(victim, nullptr);
    const double droppedAt = Now();
    // DestroyTimeFrom 4, DestroyTimeTo 6.
    while (Now() - droppedAt < 3.95) Frames(1);
    // Stopping at 3.95 leaves room for one frame of overshoot, to about 3.967, before the shortest
    // lifetime of 4 seconds.
    EXPECT_EQ(LiveKits(), 12u);
    std::set<long> goneAtTenths;
    while (LiveKits() > 0 && Now() - droppedAt < 7) {
        const size_t before = LiveKits();
        Frames(1);
        // Times are grouped by tenths of a second, so kits gone at 4.31 and 4.33 both count as 43
        // and frame-sized differences do not pass for separate draws.
        if (LiveKits() < before) goneAtTenths.insert(std::lround((Now() - droppedAt) * 10));
    }
    EXPECT_EQ(LiveKits(), 0u);
    EXPECT_LE(Now() - droppedAt, 6.0 + 2.0 / 60.0);
    EXPECT_GE(goneAtTenths.size(), 3u);  // each kit draws its own lifetime
    EXPECT_EQ(manager->AidKits().size(), 12u);  // listed still, as empty entries
}

}  // namespace
