/*
 * Answers whether a perk may be offered, from a table of seven entries filled at construction.
 * Both lookups end in one search by the kind's name, while the header's getters read the same
 * entries by their key.
 */
#include "Perks/Repository/PerkAvailableRepository.h"

#include "Perks/Perk.h"

namespace Development::Perks::Repository {

PerkAvailableRepository::PerkAvailableRepository() {
    // The first string has to equal what NameOf gives for the kind, because GetPerkAvailable
    // searches by it.
    AddEntry("IncreaseMaxHealth", IncreaseMaxHealthAvailableKey, "IncreaseMaxHealthDefaultAvailable");
    AddEntry("IncreaseSpeed", IncreaseSpeedAvailableKey, "IncreaseSpeedDefaultAvailable");
    AddEntry("ThroughWalls", ThroughWallsAvailableKey, "ThroughWallsDefaultAvailable");
    AddEntry("AdditionalAmmo", AdditionalAmmoAvailableKey, "AdditionalAmmoDefaultAvailable");
    AddEntry("IncreaseDamage", IncreaseDamageAvailableKey, "IncreaseDamageAvailableDefaultAvailable");
    AddEntry("IncreaseProjectileRange", IncreaseProjectileRangeAvailableKey, "IncreaseProjectileRangeDefaultAvailable");
    AddEntry("ReduceReloadSpeed", ReduceReloadSpeedAvailableKey, "ReduceReloadSpeedDefaultAvailable");
}

bool PerkAvailableRepository::GetPerkAvailable(const Perk& perk) const { return GetPerkAvailable(perk.PerkName()); }

// NameOf gives no name outside the enumeration, which no entry carries.
bool PerkAvailableRepository::GetPerkAvailable(PerkName kind) const { return Lookup(NameOf(kind)); }

THICKET_COMPONENT(PerkAvailableRepository)

}  // namespace Development::Perks::Repository
