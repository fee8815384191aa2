/*
 * Declares one repository class per weapon value, all generated by the same macro.
 */
#pragma once
#include "Weapons/Repositories/WeaponRepository.h"

namespace Development::Weapons::Repositories {

// The second argument becomes part of both method names and remote keys: Damage yields
// GetWeaponDamage and "CrossbowDamage". Renaming it therefore changes which remote value is read.
THICKET_WEAPON_REPOSITORY(WeaponBulletsInHolderRepository, BulletsInHolder, int)
THICKET_WEAPON_REPOSITORY(WeaponCriticalChanceRepository, CriticalChance, int)
THICKET_WEAPON_REPOSITORY(WeaponDamageRepository, Damage, int)
THICKET_WEAPON_REPOSITORY(WeaponFireRateRepository, FireRate, float)
THICKET_WEAPON_REPOSITORY(WeaponRangeRepository, Range, int)
THICKET_WEAPON_REPOSITORY(WeaponReloadTimeRepository, ReloadTime, float)
THICKET_WEAPON_REPOSITORY(WeaponProjectileSpeedRepository, ProjectileSpeed, int)
THICKET_WEAPON_REPOSITORY(WeaponSoftCostRepository, SoftCost, int)
THICKET_WEAPON_REPOSITORY(WeaponHardCostRepository, HardCost, int)
THICKET_WEAPON_REPOSITORY(WeaponOpenLevelRepository, OpenLevel, int)

}  // namespace Development::Weapons::Repositories
