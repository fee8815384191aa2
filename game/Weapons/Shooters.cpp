/*
 * Turns one shot of a ProjectileWeapon into timed volleys. SetWeapon stores the weapon, its owner
 * and the barrel; Shoot starts a routine that refills the slots and calls the weapon's
 * SpawnProjectile for the projectiles and their side and back companions. The consecutive shooter
 * launches them one after another along the current facing, while the rows shooter launches a
 * whole fan without waiting in between. The weapon can disappear during a wait, so the routines
 * test their reference again before using it.
 */
#include "Weapons/MultipleConsecutiveShooter.h"
#include "Weapons/MultipleRowsShooter.h"
#include "Weapons/ProjectileWeapon.h"
#include "engine/core/Runtime.h"

namespace Development::Weapons {

namespace {

// Positive degrees turn to the right about the vertical axis.
Engine::Vector3 Turned(Engine::Vector3 direction, float degrees) {
    return Engine::Quaternion::AngleAxis(degrees, Engine::Vector3::Up()) * direction;
}

Engine::Vector3 ForwardOf(const Engine::Ref<Engine::SceneObject>& owner, const Engine::Ref<ProjectileWeapon>& weapon) {
    // The owner's facing takes precedence over the weapon's, so a weapon swayed by animation still
    // shoots where its owner looks.
    if (owner) return owner->Forward();
    return weapon ? weapon->Host().Forward() : Engine::Vector3::Forward();
}

// Where the weapon's barrel is as drawn: the arms and the recoil move it.
Engine::Vector3 MuzzleOf(const Engine::Ref<Engine::SceneObject>& barrel, const Engine::Ref<ProjectileWeapon>& weapon) {
    if (!weapon) return barrel ? barrel->Position() : Engine::Vector3::Zero();
    const Engine::SceneObject& muzzle = barrel ? *barrel : weapon->Host();
    // The pose must be brought up to date before Position is read, or the muzzle could be where
    // the bones were last written.
    weapon->PoseAbove(muzzle);
    return muzzle.Position();
}

}  // namespace

// ---- Consecutive ----

void MultipleConsecutiveShooter::SetWeapon(ProjectileWeapon* w, Engine::SceneObject* b) {
    weapon = Engine::Ref<ProjectileWeapon>(w);
    owner = Engine::Ref<Engine::SceneObject>(w ? w->GetOwner() : nullptr);
    barrel = Engine::Ref<Engine::SceneObject>(b);
}

void MultipleConsecutiveShooter::Shoot() { StartRoutine(MultipleShot()); }

Engine::Routine MultipleConsecutiveShooter::MultipleShot() {
    // Holds back the slot refill in the weapon's Update until the routine has finished.
    isShooting = true;
    for (int r = 0; r < Shots; ++r) {
        if (!weapon) break;
        weapon->FillProjectileSlots(weapon->Throwing);
        weapon->OnShoot.Invoke(weapon.Get());
        co_await Engine::NextFrame();
        for (int p = 0; weapon && p < weapon->GetProjectileCount(); ++p) {
            // Facing is read at each launch: turning during a volley sprays it.
            const Engine::Vector3 forward = ForwardOf(owner, weapon);
            const Engine::Vector3 muzzle = MuzzleOf(barrel, weapon);
            weapon->SpawnProjectile(muzzle, forward);
            if (weapon->SideShot) {
                weapon->SpawnProjectile(muzzle, Turned(forward, 90));
                weapon->SpawnProjectile(muzzle, Turned(forward, -90));
            }
            if (weapon->BackShot) weapon->SpawnProjectile(muzzle, -forward);
            // The wait also follows the last projectile. Three projectiles at 0.1 s with 0.5 s
            // between shots make a volley last about 0.8 s.
            co_await Engine::WaitForSeconds(DelayBetweenProjectiles);
        }
        co_await Engine::WaitForSeconds(DelayBetweenShots);
    }
    // Reached after a break for a lost weapon as well, so the flag does not stay set.
    isShooting = false;
}

// ---- Rows ----

void MultipleRowsShooter::SetWeapon(ProjectileWeapon* w, Engine::SceneObject* b) {
    weapon = Engine::Ref<ProjectileWeapon>(w);
    owner = Engine::Ref<Engine::SceneObject>(w ? w->GetOwner() : nullptr);
    barrel = Engine::Ref<Engine::SceneObject>(b);
    const int n = w ? w->GetProjectileCount() : 1;
    // Half the fan's width in lanes. Three projectiles give 1 and lanes -1, 0, 1; four give 2 and
    // lanes -2 to 1; two give 0, as both fly straight ahead.
    laneBound = (n % 2 == 1) ? n / 2 : (n == 2 ? 0 : n / 2);
}

void MultipleRowsShooter::Shoot() { StartRoutine(MultipleShot()); }

Engine::Routine MultipleRowsShooter::MultipleShot() {
    for (int r = 0; r < Shots; ++r) {
        if (!weapon) break;
        weapon->FillProjectileSlots(weapon->Throwing);
        int lane = -laneBound;
        // No wait inside this loop, so the whole row leaves together. With Angle 10, lane -1
        // points 10 degrees to the left.
        for (int p = 0; weapon && p < weapon->GetProjectileCount(); ++p) {
            const Engine::Vector3 d = Turned(ForwardOf(owner, weapon), Angle * static_cast<float>(lane));
            const Engine::Vector3 muzzle = MuzzleOf(barrel, weapon);
            weapon->SpawnProjectile(muzzle, d);
            if (weapon->BackShot) weapon->SpawnProjectile(muzzle, -d);
            if (weapon->SideShot) {
                weapon->SpawnProjectile(muzzle, Turned(d, 90));
                weapon->SpawnProjectile(muzzle, Turned(d, -90));
            }
            // A pair stays in lane 0, so both projectiles share one direction.
            if (weapon->GetProjectileCount() != 2) ++lane;
        }
        if (weapon) weapon->OnShoot.Invoke(weapon.Get());
        co_await Engine::WaitForSeconds(DelayBetweenShots);
    }
    isShooting = false;
}

THICKET_COMPONENT(MultipleConsecutiveShooter)
THICKET_COMPONENT(MultipleRowsShooter)

}  // namespace Development::Weapons
