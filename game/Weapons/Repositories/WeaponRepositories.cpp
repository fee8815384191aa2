/*
 * Holds the one function that needs the full Weapon type, so the repository templates can manage
 * with a forward declaration, together with the component lines of the repository classes.
 */
#include "Weapons/Repositories/WeaponRepositories.h"

#include "Weapons/Weapon.h"

namespace Development::Weapons::Repositories {

// Returns a reference into the weapon, valid only while it lives.
const std::string& NameOf(const Weapon& weapon) { return weapon.Name; }

THICKET_COMPONENT(WeaponBulletsInHolderRepository)
THICKET_COMPONENT(WeaponCriticalChanceRepository)
THICKET_COMPONENT(WeaponDamageRepository)
THICKET_COMPONENT(WeaponFireRateRepository)
THICKET_COMPONENT(WeaponRangeRepository)
THICKET_COMPONENT(WeaponReloadTimeRepository)
THICKET_COMPONENT(WeaponProjectileSpeedRepository)
THICKET_COMPONENT(WeaponSoftCostRepository)
THICKET_COMPONENT(WeaponHardCostRepository)
THICKET_COMPONENT(WeaponOpenLevelRepository)

}  // namespace Development::Weapons::Repositories
