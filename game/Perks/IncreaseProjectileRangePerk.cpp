/*
 * Adds a fixed number of units to the weapon's range and takes the same number off again on
 * removal. Each change starts from the range in force at that moment, so applications add up: 8
 * with a strength of 2 becomes 10, then 12.
 */
#include "Perks/IncreaseProjectileRangePerk.h"

#include <fmt/format.h>

#include "Weapons/Weapon.h"

namespace Development::Perks {

IncreaseProjectileRangePerk::IncreaseProjectileRangePerk() : WeaponPerk("Increase projectile range") {
    perkName = Perks::PerkName::IncreaseProjectileRange;
    SetAvailableState();
    Range = GetPerkValue();
}

void IncreaseProjectileRangePerk::Apply(Engine::SceneObject* target) {
    Weapons::Weapon& weapon = CheckWeapon(target, ApplyMessage);
    weapon.SetRange(weapon.Range() + Range);
}

void IncreaseProjectileRangePerk::Remove(Engine::SceneObject* target) {
    Weapons::Weapon& weapon = CheckWeapon(target, RemoveMessage);
    weapon.SetRange(weapon.Range() - Range);
}

std::string IncreaseProjectileRangePerk::Description() const { return fmt::format("{:+g} range", Range); }

}  // namespace Development::Perks
