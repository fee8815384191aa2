// Damage that does not come from a direct hit: explosions, poison, spinning swords, collision
// strikes, and the timer that switches effects off.
#include <gtest/gtest.h>

#include <cmath>

#include "Character/ImpactReceiver.h"
#include "Character/PlayerInfo.h"
#include "Character/Score.h"
#include "Environment/DisableAfterTime.h"
#include "Events/EventManager.h"
#include "Room/ISpawnManager.h"
#include "Room/RoomManager.h"
#include "WeaponFixture.h"
#include "Weapons/CollisionExplosion.h"
#include "Weapons/CollisionStrike.h"
#include "Weapons/PeriodicDamage.h"
#include "Weapons/PeriodicDamageWeapon.h"
#include "Weapons/PeriodicalDamageBody.h"
#include "Weapons/SpinningSword.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/SphereCollider.h"

using namespace Development;
using Testing::Fighter;
using Weapons::PeriodicDamage;
using Weapons::PeriodicalDamageBody;

namespace {

// Converts between seconds and frame counts throughout; the expected numbers below hold only while
// one step of the test runtime lasts a sixtieth of a second.
constexpr float Frame = 1.0f / 60.0f;

// Builders shared by the groups below. They hand back plain pointers to components that belong to
// objects of the test runtime, so a test must not delete them or use them once the object is gone.
class DamageBodyTest : public Testing::WeaponWorld {
protected:
    // A character with its own mover (as in a match), at `position`.
    Fighter* Mover(const std::string& name, Engine::Vector3 position) {
        Engine::SceneObject& o = t.runtime.CreateObject(name);
        o.SetTag("Player");
        o.SetLayer(t.runtime.GetLayers().NameToLayer("Player"));
        o.SetPosition(position);
        o.AddComponent<Engine::CharacterController>();
        o.AddComponent<Character::PlayerInfo>();
        o.AddComponent<Character::Score>();
        auto* c = o.AddComponent<Fighter>();
        c->Name = "Bob";
        return c;
    }
    // A blade of radius 0.4 circling `owner`, as the sword template builds it.
    Weapons::SpinningSword* Sword(Fighter* owner, float distance, float degreesPerSecond, int damage) {
        Engine::SceneObject& o = t.runtime.CreateObject("Sword");
        // The sphere is the blade's contact shape. It sits on the same object as the sword
        // component, so moving that object moves what can hurt.
        o.AddComponent<Engine::SphereCollider>()->SetRadius(0.4f);
        auto* sword = o.AddComponent<Weapons::SpinningSword>();
        sword->SetOwner(&owner->Host());
        sword->Distance = distance;
        sword->RotationSpeed = degreesPerSecond;
        sword->BaseDamage = damage;
        return sword;
    }
    // Every character spawned so far is listed by the room manager this makes.
    Room::RoomManager* Room() {
        return t.runtime.CreateObject("RoomManager").AddComponent<Room::RoomManager>();
    }
    // A body that poisons for `owner`, as a projectile would carry it.
    PeriodicalDamageBody* Poisoner(Fighter* owner, float duration, float delay, int damage) {
        auto* body = t.runtime.CreateObject("PoisonedBullet").AddComponent<PeriodicalDamageBody>();
        body->SetOwner(&owner->Host());
        body->Duration = duration;
        body->Delay = delay;
        body->BaseDamage = damage;
        return body;
    }
    // Frames until `seconds` of play have passed, counting the health changes of `victim`.
    int CountTicks(Fighter* victim, float seconds, float* lastTickAt = nullptr) {
        // Health is compared once a frame, so two hits landing in one frame count as one tick, and
        // healing would count as a tick too.
        int ticks = 0;
        int before = victim->GetHealth();
        // Rounding rather than truncating keeps a float quotient just under a whole number from
        // losing a frame: 2.25 s gives 135 frames, 12 s gives 720.
        const int frames = static_cast<int>(std::lround(seconds / Frame));
        for (int f = 1; f <= frames; ++f) {
            t.Frames(1);
            if (victim->GetHealth() != before) {
                ++ticks;
                // Measured from the start of this call, with the first frame counted as 1. Without
                // a tick the target stays untouched, which is why callers preset it to -1.
                if (lastTickAt) *lastTickAt = f * Frame;
            }
            before = victim->GetHealth();
        }
        return ticks;
    }
};

// ---- Poison ----

struct TickCase {
    float duration, delay;
    float restartAt;  // seconds into the first application; below 0: no restart
    int ticks;
    float lastTick;  // seconds after the first hit, within a frame or two
};

// Runs one body over the table of cases below, each with a fresh world from the fixture.
class PoisonTicks : public DamageBodyTest, public ::testing::WithParamInterface<TickCase> {};

TEST_P(PoisonTicks, CountAndEnd) {
    const TickCase c = GetParam();
    Fighter* owner = SpawnCharacter("owner", {10, 0, 0});
    Fighter* victim = SpawnCharacter("victim", {});
    t.Frames(1);
    // One damage point per tick lets the lost health double as a second tick count.
    PeriodicalDamageBody* body = Poisoner(owner, c.duration, c.delay, 1);
    ASSERT_NE(body->AddPeriodicDamage(victim->Host()), nullptr);
    float last = -1;
    int ticks = 0;
    if (c.restartAt >= 0) {
        // The first stretch stops at the restart: after 2.25 s with a 0.5 s delay, the ticks at
        // 0.5, 1, 1.5 and 2 s have landed.
        ticks += CountTicks(victim, c.restartAt, &last);
        // The second application comes from the same owner, so it has to renew the running effect
        // instead of adding another; the component count at the end checks this.
        body->AddPeriodicDamage(victim->Host());
        float lastAfter = -1;
        // Twelve seconds outlast the longest effect in the table by far, so a poison that failed
        // to stop would show up as extra ticks.
        ticks += CountTicks(victim, 12, &lastAfter);
        // The second count starts at zero again, so the restart time is added back; with no tick
        // after the restart, the time from the first stretch stands.
        if (lastAfter >= 0) last = c.restartAt + lastAfter;
    } else {
        ticks += CountTicks(victim, 12, &last);
    }
    EXPECT_EQ(ticks, c.ticks);
    // The tolerance is about 0.042 s, enough for accumulated float time but far less than the
    // shortest positive delay of 0.25 s.
    EXPECT_NEAR(last, c.lastTick, 2.5f * Frame);
    // Catches what the tick count cannot: two hits merged into one frame would leave less health
    // than 100 minus the ticks, for example below 86 after 14.
    EXPECT_EQ(victim->GetHealth(), 100 - c.ticks);
    EXPECT_EQ(victim->Host().GetComponents<PeriodicDamage>().size(), 1u) << "one effect per owner";
}

// Duration divided by delay, rounded up, gives the count: 5.2 / 0.5 is 10.4, so 11 ticks with the
// last at 11 * 0.5 = 5.5 s. In the restart case the beat is kept: the next tick falls at 2.5 s,
// not 2.75, and ten of them end at 7 s.
INSTANTIATE_TEST_SUITE_P(Table, PoisonTicks,
                         ::testing::Values(TickCase{5, 0.5f, -1, 10, 5.0f},   // exactly ten
                                           TickCase{5.2f, 0.5f, -1, 11, 5.5f},  // a part tick counts whole
                                           TickCase{1, 0.25f, -1, 4, 1.0f},
                                           // The same owner again 2.25 s in: 4 ticks so far, then
                                           // ten more from the restart, ending 5 s after it at most.
                                           TickCase{5, 0.5f, 2.25f, 14, 7.0f},
                                           // No delay: one tick per application, never every frame.
                                           TickCase{5, 0, -1, 1, Frame}, TickCase{5, -0.3f, -1, 1, Frame}));

TEST_F(DamageBodyTest, TwoOwnersPoisonSideBySideAndTheVictimsDeathStopsBoth) {
    Fighter* a = SpawnCharacter("a", {10, 0, 0});
    Fighter* b = SpawnCharacter("b", {-10, 0, 0});
    Fighter* victim = SpawnCharacter("victim", {});
    t.Frames(1);
    // Each owner gets a body of its own. The differing damages of 2 and 3 make the health show
    // whether one or both effects ticked.
    PeriodicDamage* fromA = Poisoner(a, 5, 0.5f, 2)->AddPeriodicDamage(victim->Host());
    PeriodicDamage* fromB = Poisoner(b, 5, 0.5f, 3)->AddPeriodicDamage(victim->Host());
    ASSERT_NE(fromA, fromB);
    // The first ticks are due after 30 frames (0.5 s); one more frame absorbs float drift. Both
    // together take 100 to 95.
    t.Frames(31);  // just past the first tick of each
    EXPECT_EQ(victim->GetHealth(), 95);
    EXPECT_TRUE(fromA->IsRunning());
    EXPECT_TRUE(fromB->IsRunning());

    // A kill credited to b by its poison.
    Engine::SceneObject* killer = nullptr;
    Events::EventManager::OnCharacterDead.AddListener(
        [&](Character::Character* dead, Interface::IDamageable* source) {
            // Other deaths are ignored. The event passes the damage source, so the owner behind it
            // has to be looked up to know who gets the kill.
            if (dead == victim) killer = Weapons::OwnerOf(source);
        });
    // One tick of each effect deals 5, so 3 health cannot last through the second round at 1 s,
    // whichever effect runs first. Frames 31 + 30 = 61 just pass that moment.
    victim->SetHealth(3);
    t.Frames(30);
    EXPECT_TRUE(victim->IsDead);
    EXPECT_TRUE(killer == &a->Host() || killer == &b->Host());
    EXPECT_FALSE(fromA->IsRunning());
    EXPECT_FALSE(fromB->IsRunning());

    // Revives the victim without a new hit. The 120 frames that follow cover four delays of 0.5 s,
    // so an effect that had survived the death would show.
    victim->Respawn({});
    const int healthy = victim->GetHealth();
    t.Frames(120);
    EXPECT_EQ(victim->GetHealth(), healthy) << "effects start again only on a new hit";
}

TEST_F(DamageBodyTest, PoisonIgnoresTheImmuneAndWhatCannotTakeDamage) {
    Fighter* owner = SpawnCharacter("owner", {10, 0, 0});
    Fighter* victim = SpawnCharacter("victim", {});
    t.Frames(1);
    PeriodicalDamageBody* body = Poisoner(owner, 2, 0.5f, 5);
    body->SetDamageType(Weapons::DamageType::Poison);
    // Immunity is matched by damage type, so the body has to be given the same type for this case
    // to test anything.
    victim->AddImmunity(Weapons::DamageType::Poison);
    body->AddPeriodicDamage(victim->Host());
    // 2.5 s run past the whole 2 s effect, so a late tick would be seen as well.
    t.Frames(150);
    EXPECT_EQ(victim->GetHealth(), 100);

    Engine::SceneObject& rock = Wall({5, 0, 5}, {1, 1, 1});
    // A refused target returns null and must also be left without a stray effect component.
    EXPECT_EQ(body->AddPeriodicDamage(rock), nullptr);
    EXPECT_EQ(rock.GetComponent<PeriodicDamage>(), nullptr);
}

TEST_F(DamageBodyTest, APoisonWeaponGivesEveryPooledProjectileItsBody) {
    Fighter* owner = SpawnCharacter("owner", {});
    Weapons::ProjectileWeapon* w = Arm(owner, "TestWeapons\\Pistol");
    // Added and set up before the first frame, so that the projectiles' bodies can be checked
    // against these values once the pool is filled.
    auto* poison = w->Host().AddComponent<Weapons::PeriodicDamageWeapon>();
    poison->Delay = 0.5f;
    poison->Duration = 3;
    poison->BaseDamage = 4;
    t.Frames(1);
    ASSERT_EQ(w->Pool()->GetPool().size(), 40u);
    for (const auto& p : w->Pool()->GetPool()) {
        auto* body = p->Host().GetComponent<PeriodicalDamageBody>();
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->GetOwner(), &owner->Host());
        EXPECT_EQ(body->BaseDamage, 4);
        EXPECT_FLOAT_EQ(body->Duration, 3);
    }

    // Shot at a character: the hit itself, then the ticks.
    Fighter* victim = SpawnCharacter("victim", {0, 0, 4});
    t.Frames(1);
    w->Shoot();
    // A third of a second is enough for the flight over 4 units yet shorter than the 0.5 s delay,
    // so the effect is attached and still waiting for its first tick.
    t.Frames(20);
    auto* effect = victim->Host().GetComponent<PeriodicDamage>();
    ASSERT_NE(effect, nullptr) << "the projectile reached the victim";
    EXPECT_EQ(effect->GetOwner(), &owner->Host());
    EXPECT_TRUE(effect->IsRunning());
}

// ---- Explosion ----

TEST_F(DamageBodyTest, AnExplosionReachesItsRadiusExactlyAndSparesItsOwner) {
    Fighter* owner = SpawnCharacter("owner", {0, 0, 0});
    // Exactly at the radius counts as hit, while 3.01 does not. The one inside stands about 1.41
    // away and loses the same 30, so damage does not fall off with distance.
    Fighter* atEdge = SpawnCharacter("edge", {3.0f, 0, 0});
    Fighter* beyond = SpawnCharacter("beyond", {0, 0, -3.01f});
    Fighter* inside = SpawnCharacter("inside", {-1, 0, 1});
    // Made only after the four spawns, because the room manager lists the characters that exist by
    // then.
    Room();
    t.Frames(1);
    auto* blast = t.runtime.CreateObject("Rocket").AddComponent<Weapons::CollisionExplosion>();
    blast->SetOwner(&owner->Host());
    blast->BaseDamage = 30;
    blast->Radius = 3;
    blast->Explode({0, 0, 0});
    EXPECT_EQ(owner->GetHealth(), 100);
    EXPECT_EQ(atEdge->GetHealth(), 70);
    EXPECT_EQ(beyond->GetHealth(), 100);
    EXPECT_EQ(inside->GetHealth(), 70);
}

TEST_F(DamageBodyTest, AnExplodingProjectileHurtsBystandersWhenItHitsAWall) {
    Fighter* owner = SpawnCharacter("owner", {0, 0, 0});
    Fighter* bystander = SpawnCharacter("bystander", {2, 0, 5});
    Fighter* far = SpawnCharacter("far", {8, 0, 5});
    Wall({0, 1, 5}, {2, 2, 0.5f});
    Room();
    Weapons::ProjectileWeapon* w = Arm(owner, "TestWeapons\\Pistol");
    t.Frames(1);
    // Each pooled projectile gets a blast, so the test does not depend on which one the weapon
    // fires first.
    for (const auto& p : w->Pool()->GetPool()) {
        auto* blast = p->Host().AddComponent<Weapons::CollisionExplosion>();
        blast->SetOwner(p->GetOwner());
        blast->BaseDamage = 20;
        blast->Radius = 3;
    }
    // The shot hits the wall straight ahead, not a character. The bystander stands 2 to the side,
    // within the radius of 3, and the far one 8 to the side.
    w->Shoot();
    t.Frames(30);
    EXPECT_EQ(bystander->GetHealth(), 80);
    EXPECT_EQ(far->GetHealth(), 100);
    EXPECT_EQ(owner->GetHealth(), 100);
}

// ---- Spinning sword ----

TEST_F(DamageBodyTest, ASwordCirclesItsOwnerOnceEveryTwoSecondsAtItsDistance) {
    Fighter* owner = SpawnCharacter("owner", {4, 0, -2});
    t.Frames(1);
    Engine::SceneObject& sword = Sword(owner, 2, 180, 0)->Host();
    // One frame lets the sword take its place on the circle before the starting point is read.
    t.Frames(1);
    // The circle runs around the middle of the owner's collider, not the object's position, hence
    // the height check against this point.
    const Engine::Vector3 center = owner->Collider->Bounds().Center();
    const Engine::Vector3 start = sword.Position();
    float minDistance = 100, maxDistance = 0;
    for (int f = 0; f < 120; ++f) {
        t.Frames(1);
        const float d = Engine::Vector3::Distance(sword.Position(), center);
        minDistance = std::min(minDistance, d);
        maxDistance = std::max(maxDistance, d);
        EXPECT_FLOAT_EQ(sword.Position().y, center.y);
        // The loop counts from 0, so this is the 60th frame: 1 s at 180 degrees per second. The
        // opposite point lies two radii away, 2 * 2 = 4.
        if (f == 59) {
            EXPECT_NEAR(Engine::Vector3::Distance(sword.Position(), start), 4.0f, 0.02f) << "half way round";
        }
    }
    EXPECT_NEAR(minDistance, 2, 1e-3f);
    EXPECT_NEAR(maxDistance, 2, 1e-3f);
    EXPECT_NEAR(Engine::Vector3::Distance(sword.Position(), start), 0, 0.02f) << "a full circle in 2 s";
}

TEST_F(DamageBodyTest, ASwordHurtsWhoItTouchesNotItsOwnerAndGoesWithItsOwnersDeath) {
    Fighter* owner = Mover("owner", {0, 0, 0});
    Fighter* enemy = Mover("enemy", {2, 0, 0});  // a quarter circle away
    t.Frames(1);
    Weapons::SpinningSword* blade = Sword(owner, 2, 90, 7);
    Engine::SceneObject& sword = blade->Host();
    // The overlap lasts several frames but costs 7 once, leaving 93: damage falls on entering the
    // blade, not on each frame of contact.
    t.Frames(240);  // one full circle in 4 s: one entry into the enemy
    EXPECT_EQ(owner->GetHealth(), 100);
    EXPECT_EQ(enemy->GetHealth(), 93);

    // A reference that turns false when its object is destroyed; the plain one above must not be
    // used after that.
    Engine::Ref<Engine::SceneObject> alive(&sword);
    owner->SetHealth(1);
    enemy->TakeDamage(blade);  // anything lethal
    // The blade's 7 damage exceeds the owner's single health point. The frame after it gives the
    // removal of the sword time to happen.
    owner->TakeDamage(blade);
    t.Frames(1);
    EXPECT_FALSE(alive) << "the sword goes with its owner";
}

// ---- Collision strike ----

class StrikeTest : public DamageBodyTest {
protected:
    // Has to run first in each test of this group, since the three pointers below are null until
    // then.
    void Place() {
        striker = Mover("striker", {0, 0, 0});
        target = Mover("target", {0, 0, 1.2f});
        strike = striker->Host().AddComponent<Weapons::CollisionStrike>();
        strike->SetOwner(&striker->Host());
        strike->BaseDamage = 5;
        strike->Force = 6;
        t.Frames(1);
    }
    // Pushes the striker toward the target for one frame.
    void Press() {
        // Worked out anew for each press, because strikes push the target away and the striker has
        // to follow it.
        const Engine::Vector3 toward = (target->Host().Position() - striker->Host().Position()).Normalized();
        striker->Host().GetComponent<Engine::CharacterController>()->Move(toward * 0.2f);
        t.Frames(1);
    }
    Fighter* striker = nullptr;
    Fighter* target = nullptr;
    Weapons::CollisionStrike* strike = nullptr;
};

TEST_F(StrikeTest, PressingDealsItsDamageAgainAndAgainNeverTwiceWithinATenthAndPushes) {
    Place();
    std::vector<int> hitFrames;
    int lastHealth = target->GetHealth();
    float pushedFrames = 0;
    for (int f = 0; f < 60; ++f) {
        Press();
        // A drop of exactly 5 in a frame also rules out two strikes landing together.
        if (target->GetHealth() != lastHealth) {
            EXPECT_EQ(lastHealth - target->GetHealth(), 5);
            hitFrames.push_back(f);
        }
        lastHealth = target->GetHealth();
        if (target->Host().GetComponent<Character::ImpactReceiver>()->impact.Magnitude() > 0) ++pushedFrames;
    }
    // Without several hits the loop below would compare nothing and pass, so at least three within
    // the 60 presses are required.
    ASSERT_GE(hitFrames.size(), 3u);
    for (size_t i = 1; i < hitFrames.size(); ++i)
        EXPECT_GE((hitFrames[i] - hitFrames[i - 1]) * Frame, Weapons::CollisionStrike::StrikeInterval - 1e-4f);
    EXPECT_GT(pushedFrames, 0);
}

TEST_F(StrikeTest, AStrikerSwitchedOffDuringItsWaitDoesNotKeepAStuckMark) {
    Place();
    Press();
    // Confirms that the strike has landed and its wait is running; otherwise switching off would
    // test nothing.
    ASSERT_TRUE(strike->IsPending(*target));
    striker->Host().SetActive(false);  // dies or the match ends within the 0.1 s
    // Ten frames are about 0.17 s, longer than the wait of 0.1 s, so the wait would have ended
    // while the striker was off.
    t.Frames(10);
    striker->Host().SetActive(true);
    // Checked before another frame runs: the mark must already be gone, not fade some time after
    // the return.
    EXPECT_FALSE(strike->IsPending(*target));
    const int before = target->GetHealth();
    // Twelve presses take 0.2 s, twice the strike interval, leaving room to close the gap to the
    // target again.
    for (int f = 0; f < 12; ++f) Press();
    EXPECT_LT(target->GetHealth(), before) << "strikes land again after the striker is back";
}

// ---- Timer ----

TEST_F(DamageBodyTest, AnEffectSwitchesItselfOffAfterItsTimeOnEveryActivation) {
    Engine::SceneObject& effect = t.runtime.CreateObject("Effect");
    auto* timer = effect.AddComponent<Environment::DisableAfterTime>();
    timer->Time = 0.5f;
    // Switched off first, so that both rounds begin with a real activation, which is what starts
    // the timer.
    effect.SetActive(false);
    for (int round = 0; round < 2; ++round) {
        effect.SetActive(true);
        // The time of 0.5 s is 30 frames: still on after 29, off by 32. In the second round this
        // also shows that the timer starts from zero, since time carried over would switch the
        // effect off early.
        t.Frames(29);
        EXPECT_TRUE(effect.ActiveSelf()) << round;
        t.Frames(3);
        EXPECT_FALSE(effect.ActiveSelf()) << round;
    }
}

}  // namespace
