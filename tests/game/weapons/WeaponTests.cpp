// Weapon rules: damage rolls, the holder, reload, range as flight time, pass-through, ricochet,
// owner death, destroyable props, and a duel through real physics.
#include <gtest/gtest.h>

#include <cmath>

#include "Character/PlayerInfo.h"
#include "Character/Score.h"
#include "Environment/DestroyableObject.h"
#include "Environment/Transparency.h"
#include "Events/EventManager.h"
#include "WeaponFixture.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"

using namespace Development;
using Testing::Fighter;
using Weapons::ProjectileWeapon;

namespace {

class WeaponTest : public Testing::WeaponWorld {};

// Until a frame has run the holder reads 0, so a test that shoots must run one after Arm; a
// BaseDamage written earlier would be replaced by the 25 from the repositories.
TEST_F(WeaponTest, TakesItsValuesFromTheRepositoriesAtItsFirstFrame) {
    ProjectileWeapon* w = Arm(SpawnCharacter("a", {}), "TestWeapons\\Pistol");
    EXPECT_EQ(w->CurrentBulletsInHolder(), 0);  // enabled before the values arrive
    t.Frames(1);
    EXPECT_EQ(w->BaseDamage, 25);
    EXPECT_FLOAT_EQ(w->Range(), 10);
    EXPECT_EQ(w->MaxBulletsInHolder, 6);
    EXPECT_EQ(w->CurrentBulletsInHolder(), 6);
    EXPECT_EQ(w->CurrentBulletsCount, 54);
    EXPECT_FLOAT_EQ(w->Force, 20);
    EXPECT_FLOAT_EQ(w->ShotDelay, 0.25f);
    EXPECT_EQ(w->Pool()->GetPool().size(), 40u);
}

TEST_F(WeaponTest, CriticalRolls) {
    ProjectileWeapon* w = Arm(SpawnCharacter("a", {}), "TestWeapons\\Pistol");
    t.Frames(1);
    w->BaseDamage = 25;
    w->Crit = 1.5f;

    w->CritChance = 0;  // nothing is drawn at all
    // A copy of the generator as it stands now. If GetDamage drew a number, the live generator
    // would be a step ahead and the two next values would differ.
    Engine::Random before = t.runtime.GetRandom();
    EXPECT_EQ(w->GetDamage(), 25);
    EXPECT_EQ(before.NextUInt(), t.runtime.GetRandom().NextUInt());

    w->CritChance = 1;
    for (int i = 0; i < 50; ++i) ASSERT_EQ(w->GetDamage(), 37);  // 37.5 truncated

    w->CritChance = 0.25f;
    int crits = 0;
    for (int i = 0; i < 4000; ++i) crits += w->GetDamage() == 37;
    // Over 4000 rolls the share of crits has a standard deviation of sqrt(0.25 * 0.75 / 4000),
    // about 0.007, so a margin of 0.03 is more than four deviations wide.
    EXPECT_NEAR(crits / 4000.0, 0.25, 0.03);
}

// The listener is added after the first frame, so the filling of the holder at set-up is not in
// the list. -3 becomes 0 and 11 becomes 6; the last write leaves 6 as it was and is still
// reported.
TEST_F(WeaponTest, TheHolderClampsAndNotifiesOnEveryWrite) {
    ProjectileWeapon* w = Arm(SpawnCharacter("a", {}), "TestWeapons\\Pistol");
    t.Frames(1);
    std::vector<int> heard;
    w->CurrentBulletInHolderChanged.AddListener([&](Weapons::Weapon*, int v) { heard.push_back(v); });
    w->SetCurrentBulletsInHolder(-3);
    w->SetCurrentBulletsInHolder(11);
    w->SetCurrentBulletsInHolder(6);
    EXPECT_EQ(heard, (std::vector<int>{0, 6, 6}));
}

TEST_F(WeaponTest, ReloadEndsAtTheFirstStepWithNoTimeLeft) {
    ProjectileWeapon* w = Arm(SpawnCharacter("a", {}), "TestWeapons\\Pistol");
    t.Frames(1);
    w->SetCurrentBulletsInHolder(0);
    w->StartRoutine(w->Reload());
    // The same countdown as the routine: one step per frame, subtracting the frame time.
    float remaining = w->ReloadTime;
    int steps = 0;
    while (remaining > 0.0f) {
        remaining -= 1.0f / 60.0f;
        ++steps;
    }
    // 1.5 s is 90 frames of 1/60 s, but the repeated float subtraction can leave a tiny rest above
    // zero, which costs a 91st step. The loop finds out which it is, so that the checks below can
    // name the exact frame.
    EXPECT_GE(steps, 90);
    EXPECT_LE(steps, 91);
    t.Frames(steps - 1);
    EXPECT_EQ(w->CurrentBulletsInHolder(), 0);
    t.Frames(1);
    EXPECT_EQ(w->CurrentBulletsInHolder(), 6);
    EXPECT_FALSE(w->CantShoot());
}

TEST_F(WeaponTest, ShootingSpendsABulletAndTheLastOneStartsTheReload) {
    ProjectileWeapon* w = Arm(SpawnCharacter("a", {}), "TestWeapons\\Pistol");
    t.Frames(1);
    for (int shot = 0; shot < 6; ++shot) {
        ASSERT_FALSE(w->CantShoot()) << shot;
        w->Shoot();
        EXPECT_TRUE(w->CantShoot());  // the shot delay
        t.Frames(16);                 // 0.27 s > 0.25 s shot delay
    }
    EXPECT_EQ(w->CurrentBulletsInHolder(), 0);
    EXPECT_GT(w->CurrentReloadTime, 0.0f);
    // The reload began with the sixth shot and has already run during the 16 frames after it, so
    // 90 more make 106, past the 90 or 91 it takes.
    t.Frames(90);
    EXPECT_EQ(w->CurrentBulletsInHolder(), 6);
}

TEST_F(WeaponTest, RangeIsAFlightTime) {
    ProjectileWeapon* w = Arm(SpawnCharacter("a", {}), "TestWeapons\\Pistol");
    t.Frames(1);
    w->Shoot();
    int framesFlying = 0;
    for (int i = 0; i < 60; ++i) {
        t.Frames(1);
        if (!Flying(w).empty()) ++framesFlying;
    }
    // Range 10 at speed 20: half a second, give or take the frame the shot leaves on.
    EXPECT_GE(framesFlying, 28);
    EXPECT_LE(framesFlying, 32);
}

TEST_F(WeaponTest, AProjectilePassesThroughThreeCharactersAndMeetsThemAgainAfterwards) {
    Fighter* shooter = SpawnCharacter("shooter", {0, 0, 0});
    std::vector<Fighter*> targets{SpawnCharacter("t1", {0, 0, 3}), SpawnCharacter("t2", {0, 0, 5}),
                                  SpawnCharacter("t3", {0, 0, 7})};
    ProjectileWeapon* w = Arm(shooter, "TestWeapons\\Pistol");
    t.Frames(1);
    for (const auto& p : w->Pool()->GetPool()) p->ThroughEnemies = true;
    std::vector<std::string> hits;
    w->OnHit.AddListener([&](Weapons::Weapon*, Engine::SceneObject* target, Engine::Vector3) { hits.push_back(target->Name()); });
    w->Shoot();
    Weapons::Projectile* flying = nullptr;
    float slowest = 100;
    // Forty frames outlast the flight of about 30, so `flying` ends up as the last one seen in the
    // air and is out of use again when it is checked. The slowest horizontal speed must stay near
    // 20: a hit that is passed through may not brake the projectile.
    for (int i = 0; i < 40; ++i) {
        t.Frames(1);
        if (auto f = Flying(w); !f.empty()) {
            flying = f[0];
            const Engine::Vector3 v = flying->Body()->Velocity();
            slowest = std::min(slowest, std::sqrt(v.x * v.x + v.z * v.z));
        }
    }
    EXPECT_EQ(hits, (std::vector<std::string>{"t1", "t2", "t3"}));
    EXPECT_GT(slowest, 19.0f);
    ASSERT_NE(flying, nullptr);
    EXPECT_FALSE(flying->Host().ActiveSelf());  // gone after its range
    // The projectile goes back to the pool and can be shot again, so collisions switched off with
    // a character while passing through must be on again, or a later shot would miss that
    // character.
    for (Fighter* target : targets) EXPECT_FALSE(world->GetIgnoreCollision(*flying->GetCollider(), *target->Collider));
}

TEST_F(WeaponTest, ARicochetReportsTheWallAndFliesOn) {
    ProjectileWeapon* w = Arm(SpawnCharacter("shooter", {0, 0, 0}), "TestWeapons\\Pistol");
    Wall({0, 1, 3}, {4, 2, 0.5f});
    t.Frames(1);
    for (const auto& p : w->Pool()->GetPool()) p->SetRicochetState(true);
    int wallHits = 0;
    w->OnHit.AddListener([&](Weapons::Weapon*, Engine::SceneObject* target, Engine::Vector3) { wallHits += target->Name() == "Wall"; });
    w->Shoot();
    t.Frames(15);  // 0.25 s: it reached the wall at 3 units and bounced
    EXPECT_EQ(wallHits, 1);
    ASSERT_EQ(Flying(w).size(), 1u);
    EXPECT_LT(Flying(w)[0]->Body()->Velocity().z, 0.0f);  // coming back
    t.Frames(30);
    EXPECT_TRUE(Flying(w).empty());
}

TEST_F(WeaponTest, WithoutRicochetAWallStopsTheProjectile) {
    ProjectileWeapon* w = Arm(SpawnCharacter("shooter", {0, 0, 0}), "TestWeapons\\Pistol");
    Wall({0, 1, 3}, {4, 2, 0.5f});
    t.Frames(1);
    w->Shoot();
    // 0.25 s is only half of the flight time, so a projectile missing by now was stopped by the
    // wall and not by its range.
    t.Frames(15);
    EXPECT_TRUE(Flying(w).empty());
}

TEST_F(WeaponTest, ADeadOwnersProjectilesVanishInFlight) {
    Fighter* shooter = SpawnCharacter("shooter", {0, 0, 0});
    Fighter* other = SpawnCharacter("other", {20, 0, 0});
    ProjectileWeapon* w = Arm(shooter, "TestWeapons\\Pistol");
    ProjectileWeapon* killerGun = Arm(other, "TestWeapons\\Pistol");
    t.Frames(1);
    w->Shoot();
    t.Frames(3);
    ASSERT_EQ(Flying(w).size(), 1u);
    killerGun->BaseDamage = 1000;
    shooter->TakeDamage(killerGun);
    // No frame runs between the damage and this check: the projectiles must be gone by the time
    // TakeDamage returns. After only 3 frames the range cannot be what ended the flight.
    EXPECT_TRUE(Flying(w).empty());
}

// The pool's projectiles, flying and seated, go with their owner, through one listener of the
// game's death event per weapon (a pool of forty made one each): another shooter's fly on.
TEST_F(WeaponTest, ADeadOwnersProjectilesVanishAndOnlyTheirsThroughOneListenerPerWeapon) {
    Fighter* shooter = SpawnCharacter("shooter", {0, 0, 0});
    Fighter* other = SpawnCharacter("other", {20, 0, 0});
    Fighter* killer = SpawnCharacter("killer", {-20, 0, 0});
    const size_t before = Events::EventManager::OnCharacterDead.ListenerCount();
    ProjectileWeapon* w = Arm(shooter, "TestWeapons\\Pistol");
    // Checked before a frame has run: the weapon listens as soon as it is armed, and its forty
    // projectiles add no listeners of their own.
    EXPECT_EQ(Events::EventManager::OnCharacterDead.ListenerCount(), before + 1);
    ProjectileWeapon* spare = Arm(other, "TestWeapons\\Pistol");
    ProjectileWeapon* killerGun = Arm(killer, "TestWeapons\\Pistol");
    EXPECT_EQ(Events::EventManager::OnCharacterDead.ListenerCount(), before + 3);
    t.Frames(1);
    w->Shoot();
    spare->Shoot();
    t.Frames(3);
    ASSERT_EQ(Flying(w).size(), 1u);
    ASSERT_EQ(Flying(spare).size(), 1u);
    killerGun->BaseDamage = 1000;
    shooter->TakeDamage(killerGun);
    ASSERT_TRUE(shooter->IsDead);
    EXPECT_TRUE(Flying(w).empty());
    for (const auto& p : w->Pool()->GetPool()) EXPECT_FALSE(p->Host().ActiveSelf());
    EXPECT_EQ(Flying(spare).size(), 1u);
    // Counted afresh, so that the difference covers just the destruction of the spare weapon: it
    // must take its listener with it, or the static event would keep calling into a destroyed
    // weapon. The frame lets the destruction complete.
    const size_t armed = Events::EventManager::OnCharacterDead.ListenerCount();
    t.runtime.Destroy(spare->Host());
    t.Frames(1);
    EXPECT_EQ(Events::EventManager::OnCharacterDead.ListenerCount(), armed - 1);
}

TEST_F(WeaponTest, APropOfFiftyBreaksOnTheSecondHitOfTwenty) {
    ProjectileWeapon* w = Arm(SpawnCharacter("shooter", {0, 0, 0}), "TestWeapons\\Pistol");
    Engine::SceneObject& crate = t.runtime.Instantiate(t.runtime.Resources().RequireTemplate("TestWeapons\\Crate"),
                                                       {0, 1, 4}, Engine::Quaternion::Identity());
    auto* prop = crate.GetComponent<Environment::DestroyableObject>();
    // The Ref turns false once the crate is destroyed. The plain pointer `prop` gives no such sign
    // and must not be read after the second hit.
    Engine::Ref<Engine::SceneObject> crateRef(&crate);
    t.Frames(1);
    w->BaseDamage = 20;
    w->Shoot();
    // 20 frames are 0.33 s: the projectile needs about 12 to cover 4 units, and the shot delay of
    // 0.25 s is over before the next Shoot.
    t.Frames(20);
    EXPECT_EQ(prop->Health, 10);
    w->Shoot();
    t.Frames(20);
    EXPECT_FALSE(crateRef);
    // The rubble lies where the prop stood, on the ground.
    Engine::SceneObject* rubble = t.runtime.Find("Rubble(Clone)");
    ASSERT_NE(rubble, nullptr);
    EXPECT_EQ(rubble->Position().y, 0.0f);
}

TEST_F(WeaponTest, TwoArmedCharactersDuelUntilOneDiesAndTheKillIsCredited) {
    Fighter* a = SpawnCharacter("a", {0, 0, 0});
    Fighter* b = SpawnCharacter("b", {0, 0, 6});
    // Characters face +z when spawned, so b, standing ahead of a, is turned round to shoot back.
    b->Host().SetRotation(Engine::Quaternion::Euler(0, 180, 0));
    ProjectileWeapon* wa = Arm(a, "TestWeapons\\Pistol");
    ProjectileWeapon* wb = Arm(b, "TestWeapons\\Pistol");
    // Hits on characters become damage, as the characters' shooting controllers do it.
    for (ProjectileWeapon* w : {wa, wb})
        w->OnHit.AddListener([](Weapons::Weapon* weapon, Engine::SceneObject* target, Engine::Vector3) {
            if (auto* c = target->GetComponent<Fighter>()) c->TakeDamage(weapon);
        });
    std::vector<std::string> deaths;
    // Kept in a named variable because RemoveListener is given the same callback. The event is
    // static and the lambda refers to the local `deaths`, so it must be removed before the test
    // ends.
    Events::DieEvent::Callback heard([&](Fighter* dead, Interface::IDamageable* source) {
        deaths.push_back(dead->Host().Name() + " by " + Weapons::OwnerOf(source)->Name());
    });
    Events::EventManager::OnCharacterDead.AddListener(heard);
    t.Frames(1);
    // Written after the first frame, which sets BaseDamage to 25; a keeps that value.
    wb->BaseDamage = 10;  // a has the stronger gun
    // Ends at the first death, or after 1200 frames, 20 s, if nobody dies.
    for (int frame = 0; frame < 60 * 20 && deaths.empty(); ++frame) {
        if (!a->IsDead && !wa->CantShoot()) wa->Shoot();
        if (!b->IsDead && !wb->CantShoot()) wb->Shoot();
        t.Frames(1);
    }
    Events::EventManager::OnCharacterDead.RemoveListener(heard);
    EXPECT_EQ(deaths, (std::vector<std::string>{"b by a"}));
    EXPECT_EQ(a->PlayerInfo->Kills, 1);
    EXPECT_EQ(b->PlayerInfo->Deaths, 1);
    EXPECT_EQ(a->Score->CurrentScore(), 150);
    EXPECT_FALSE(b->Host().ActiveSelf());
    EXPECT_LT(a->GetHealth(), 100);
}

// ---- Transparency ----

TEST_F(WeaponTest, AFadeReachesItsTargetHalfwayAndHoldsIt) {
    Engine::SceneObject& o = t.runtime.CreateObject("faded");
    auto* renderer = o.AddComponent<Engine::MeshRenderer>();
    auto* fade = o.AddComponent<Environment::Transparency>();
    t.Frames(1);
    fade->SmoothChangeTransparency(0.33f, 0.33f);
    t.Frames(11);  // 0.183 s: past the half of 0.33 s
    EXPECT_NEAR(fade->CurrentTransparency(), 0.33f, 1e-4);
    EXPECT_NEAR(renderer->Material.GetFloat("_Transparency"), 0.33f, 1e-4);
    t.Frames(2);
    EXPECT_NEAR(fade->CurrentTransparency(), 0.33f, 1e-4);
    // Re-enabling in the middle of a fade shows the object fully, with no fade left running.
    fade->SmoothChangeTransparency(0.0f, 1.0f);
    // 10 frames are 0.17 s of a 1 s fade, which reaches its target at 0.5 s, so it is still under
    // way when the object is switched off. The 30 frames afterwards would show a fade that had
    // survived.
    t.Frames(10);
    o.SetActive(false);
    o.SetActive(true);
    t.Frames(30);
    EXPECT_EQ(fade->CurrentTransparency(), 1.0f);
    // A fade of no time changes nothing.
    fade->SmoothChangeTransparency(0.5f, 0.0f);
    t.Frames(2);
    EXPECT_EQ(fade->CurrentTransparency(), 1.0f);
}

// A fade of no time in the middle of a running one ends that fade: the value set next (as hiding
// does, SetCurrentTransparency after the call) is not overwritten by the old fade's frames.
TEST_F(WeaponTest, AFadeOfNoTimeStopsTheRunningFade) {
    Engine::SceneObject& o = t.runtime.CreateObject("faded");
    o.AddComponent<Engine::MeshRenderer>();
    auto* fade = o.AddComponent<Environment::Transparency>();
    t.Frames(1);
    // Zero and a negative time must behave alike. Each pass starts from 1 so that the first one's
    // result does not carry over.
    for (const float time : {0.0f, -1.0f}) {
        fade->SetCurrentTransparency(1.0f);
        fade->SmoothChangeTransparency(0.0f, 1.0f);
        t.Frames(10);
        const float midway = fade->CurrentTransparency();
        ASSERT_LT(midway, 1.0f);
        ASSERT_GT(midway, 0.0f);
        fade->SmoothChangeTransparency(0.8f, time);
        EXPECT_EQ(fade->CurrentTransparency(), midway) << "no time: the value itself does not move";
        fade->SetCurrentTransparency(0.8f);
        // 60 frames are the whole second of the old fade, long enough for a leftover of it to
        // overwrite 0.8.
        t.Frames(60);
        EXPECT_EQ(fade->CurrentTransparency(), 0.8f) << time;
    }
}

TEST_F(WeaponTest, WithoutARendererTransparencyReadsOneAndIgnoresEverything) {
    auto* fade = t.runtime.CreateObject("bare").AddComponent<Environment::Transparency>();
    fade->SetCurrentTransparency(0.2f);
    fade->SmoothChangeTransparency(0.0f, 0.2f);
    // 20 frames outlast the 0.2 s fade, so a value that moved would show by now.
    t.Frames(20);
    EXPECT_EQ(fade->CurrentTransparency(), 1.0f);
}

}  // namespace
