/*
 * Implements four weapon perks, each of which changes a number on the target's weapon and adds the
 * opposite amount on removal. Every Apply and Remove goes through CheckWeapon first, so a target
 * without a Weapon throws, while a weapon of a kind the perk cannot change is left as it was
 * without an error. A change of projectile speed can be refused, and refused applications are
 * counted so that later removals stay in balance.
 */
#include <climits>
#include <cmath>

#include <fmt/format.h>

#include "Perks/AdditionalProjectilePerk.h"
#include "Perks/IncreaseCritChancePerk.h"
#include "Perks/IncreaseProjectileSpeedPerk.h"
#include "Perks/OneByOne.h"
#include "Weapons/MultipleConsecutiveShooter.h"
#include "Weapons/MultipleRowsShooter.h"
#include "Weapons/ProjectileWeapon.h"
#include "engine/core/Log.h"

namespace Development::Perks {

// ---- AdditionalProjectilePerk ----

void AdditionalProjectilePerk::Apply(Engine::SceneObject* target) {
    auto* weapon = dynamic_cast<Weapons::ProjectileWeapon*>(&CheckWeapon(target, ApplyMessage));
    if (weapon) weapon->SetProjectileCount(SaturatingAdd(weapon->GetProjectileCount(), Amount));
}

void AdditionalProjectilePerk::Remove(Engine::SceneObject* target) {
    auto* weapon = dynamic_cast<Weapons::ProjectileWeapon*>(&CheckWeapon(target, RemoveMessage));
    // Negating INT_MIN does not fit in an int, so that one amount becomes INT_MAX, one short of
    // exact. An Amount of 2 simply adds -2.
    if (weapon) weapon->SetProjectileCount(SaturatingAdd(weapon->GetProjectileCount(), Amount == INT_MIN ? INT_MAX : -Amount));
}

std::string AdditionalProjectilePerk::Description() const { return fmt::format("{:+} projectiles per volley", Amount); }

// ---- IncreaseCritChancePerk ----

void IncreaseCritChancePerk::Apply(Engine::SceneObject* target) { CheckWeapon(target, ApplyMessage).CritChance += Chance; }

void IncreaseCritChancePerk::Remove(Engine::SceneObject* target) { CheckWeapon(target, RemoveMessage).CritChance -= Chance; }

std::string IncreaseCritChancePerk::Description() const {
    // Chance is a fraction and is shown as a percentage: 0.25 gives "+25% critical chance".
    return fmt::format("{:+g}% critical chance", static_cast<double>(Chance) * 100.0);
}

// ---- IncreaseProjectileSpeedPerk ----

// A speed at or below 0 would leave projectiles that never fly (or fly backwards and expire at
// once): such a change leaves the weapon as it was.
void IncreaseProjectileSpeedPerk::AddSpeed(Engine::SceneObject* target, const char* message, float amount) {
    auto* weapon = dynamic_cast<Weapons::ProjectileWeapon*>(&CheckWeapon(target, message));
    if (!weapon) return;
    // A removal after a refused application has nothing to undo.
    if (amount == -Speed && refusedApplications > 0) {
        --refusedApplications;
        return;
    }
    const float speed = weapon->Force + amount;
    // Written as a negated test so that NaN is refused too, since every comparison with NaN is
    // false.
    if (!(speed > 0) || !std::isfinite(speed)) {
        // With Force 10 and Speed -15, Apply would reach -5, so it is refused and counted. The
        // Remove that follows uses up the count, and Force stays 10 instead of rising to 25.
        if (amount == Speed) ++refusedApplications;
        if (!warned)
            Engine::Debug::LogWarning(fmt::format("'{}': a projectile speed of {} makes no sense; the speed stays {}", Name,
                                                  speed, weapon->Force));
        warned = true;
        return;
    }
    weapon->Force = speed;
}

void IncreaseProjectileSpeedPerk::Apply(Engine::SceneObject* target) { AddSpeed(target, ApplyMessage, Speed); }

void IncreaseProjectileSpeedPerk::Remove(Engine::SceneObject* target) { AddSpeed(target, RemoveMessage, -Speed); }

std::string IncreaseProjectileSpeedPerk::Description() const { return fmt::format("{:+g} projectile speed", Speed); }

// ---- OneByOne ----

void OneByOne::AddShots(Engine::SceneObject* target, const char* message, int amount) {
    Weapons::Weapon& weapon = CheckWeapon(target, message);
    // Only the two shooter types with a Shots count take the change; for another type, or for
    // null, both casts give null and nothing happens.
    Weapons::IShooter* shooter = weapon.Shooter();
    if (auto* bursts = dynamic_cast<Weapons::MultipleConsecutiveShooter*>(shooter))
        bursts->Shots = SaturatingAdd(bursts->Shots, amount);
    else if (auto* rows = dynamic_cast<Weapons::MultipleRowsShooter*>(shooter))
        rows->Shots = SaturatingAdd(rows->Shots, amount);
}

void OneByOne::Apply(Engine::SceneObject* target) { AddShots(target, ApplyMessage, 1); }

void OneByOne::Remove(Engine::SceneObject* target) { AddShots(target, RemoveMessage, -1); }

}  // namespace Development::Perks
