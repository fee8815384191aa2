/*
 * Equips each pooled projectile of a weapon with a body that spreads damage over time. The values
 * are copied once at Start, so the pool must exist by then, and later changes to the weapon's
 * owner or damage type don't reach the bodies.
 */
#include "Weapons/PeriodicDamageWeapon.h"

#include "Weapons/PeriodicalDamageBody.h"
#include "Weapons/ProjectileWeapon.h"

namespace Development::Weapons {

void PeriodicDamageWeapon::Awake() { weapon = GetComponent<ProjectileWeapon>(); }

void PeriodicDamageWeapon::AddPeriodicDamageForProjectiles() {
    ProjectileWeapon* w = weapon.Get();
    if (!w || !w->Pool()) return;
    for (const auto& projectile : w->Pool()->GetPool()) {
        if (!projectile) continue;
        auto* body = projectile->Host().AddComponent<PeriodicalDamageBody>();
        body->Delay = Delay;
        body->Duration = Duration;
        body->BaseDamage = BaseDamage;
        body->SetOwner(w->GetOwner());
        body->SetDamageType(w->GetDamageType());
    }
}

THICKET_COMPONENT(PeriodicDamageWeapon)

}  // namespace Development::Weapons
