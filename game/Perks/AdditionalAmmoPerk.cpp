/*
 * Changes a projectile weapon's holder size and its loaded bullets by the same Amount, which the
 * constructor takes from the perk value. Apply adds and Remove subtracts, both with saturating
 * arithmetic. Each ends by starting a reload if the change left the holder empty.
 */
#include "Perks/AdditionalAmmoPerk.h"

#include <algorithm>
#include <climits>

#include <fmt/format.h>

#include "Weapons/ProjectileWeapon.h"

namespace Development::Perks {

namespace {
// The floor of one holds in both directions: a size of 3 lowered by 5 gives max(-2, 1) = 1.
void SetHolderSize(Weapons::Weapon& weapon, int size) { weapon.MaxBulletsInHolder = std::max(size, 1); }

// A holder emptied by a negative amount would never refill: only a shot starts a reload.
void ReloadWhenEmpty(Weapons::Weapon& weapon) {
    // A reload time above zero counts as a reload under way, so no second routine is started over
    // it.
    if (weapon.CurrentBulletsInHolder() <= 0 && weapon.CurrentReloadTime <= 0.0f && weapon.IsActiveAndEnabled())
        weapon.StartRoutine(weapon.Reload());
}
}  // namespace

AdditionalAmmoPerk::AdditionalAmmoPerk() : WeaponPerk("Additional ammo") {
    perkName = Perks::PerkName::AdditionalAmmo;
    SetAvailableState();
    Amount = TruncateToInt(GetPerkValue());
}

void AdditionalAmmoPerk::Apply(Engine::SceneObject* target) {
    Weapons::Weapon& weapon = CheckWeapon(target, ApplyMessage);
    if (!dynamic_cast<Weapons::ProjectileWeapon*>(&weapon)) return;
    SetHolderSize(weapon, SaturatingAdd(weapon.MaxBulletsInHolder, Amount));
    weapon.SetCurrentBulletsInHolder(SaturatingAdd(weapon.CurrentBulletsInHolder(), Amount));
    ReloadWhenEmpty(weapon);
}

void AdditionalAmmoPerk::Remove(Engine::SceneObject* target) {
    Weapons::Weapon& weapon = CheckWeapon(target, RemoveMessage);
    if (!dynamic_cast<Weapons::ProjectileWeapon*>(&weapon)) return;
    // -INT_MIN does not fit an int and negating it would overflow, so INT_MAX, the nearest value,
    // stands for it.
    const int less = Amount == INT_MIN ? INT_MAX : -Amount;
    weapon.SetCurrentBulletsInHolder(SaturatingAdd(weapon.CurrentBulletsInHolder(), less));
    SetHolderSize(weapon, SaturatingAdd(weapon.MaxBulletsInHolder, less));
    if (weapon.CurrentBulletsInHolder() > weapon.MaxBulletsInHolder) weapon.SetCurrentBulletsInHolder(weapon.MaxBulletsInHolder);
    ReloadWhenEmpty(weapon);
}

std::string AdditionalAmmoPerk::Description() const { return fmt::format("{:+} ammo per holder", Amount); }

}  // namespace Development::Perks
