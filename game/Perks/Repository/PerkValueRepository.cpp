/*
 * Gives a perk's strength as a float, from six entries that tie a kind's name to its value key and
 * the name of its default.
 */
#include "Perks/Repository/PerkValueRepository.h"

#include "Perks/Perk.h"

namespace Development::Perks::Repository {

PerkValueRepository::PerkValueRepository() {
    AddEntry("IncreaseMaxHealth", IncreaseMaxHealthValueKey, "IncreaseMaxHealthDefaultValue");
    AddEntry("IncreaseSpeed", IncreaseSpeedValueKey, "IncreaseSpeedDefaultValue");
    AddEntry("AdditionalAmmo", AdditionalAmmoValueKey, "AdditionalAmmoDefaultValue");
    AddEntry("IncreaseDamage", IncreaseDamageValueKey, "IncreaseDamageValueDefaultValue");
    AddEntry("IncreaseProjectileRange", IncreaseProjectileRangeValueKey, "IncreaseProjectileRangeDefaultValue");
    AddEntry("ReduceReloadSpeed", ReduceReloadSpeedValueKey, "ReduceReloadSpeedDefaultValue");
}

float PerkValueRepository::GetPerkValue(const Perk& perk) const { return GetPerkValue(perk.PerkName()); }

// The kind is turned into its name and matched with the first string of an entry, so a new kind
// needs an AddEntry line before it can be asked for.
float PerkValueRepository::GetPerkValue(PerkName kind) const { return Lookup(NameOf(kind)); }

THICKET_COMPONENT(PerkValueRepository)

}  // namespace Development::Perks::Repository
