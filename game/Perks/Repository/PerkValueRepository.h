#pragma once
#include "Managers/Repository/RemoteTunedRepository.h"
#include "Perks/PerkName.h"

namespace Development::Perks {
class Perk;
}

namespace Development::Perks::Repository {

// Per perk kind, the perk's strength in the unit of that perk (health points, world units per
// second, bullets, percent, world units, seconds). ThroughWalls has none. Like the availability
// repository it takes its defaults on creation.
class PerkValueRepository : public Managers::Repository::RemoteTunedRepository<PerkValueRepository, float> {
public:
    static constexpr bool ReadsOnCreation = true;

    static constexpr const char* IncreaseMaxHealthValueKey = "IncreaseMaxHealthValue";
    static constexpr const char* IncreaseSpeedValueKey = "IncreaseSpeedValue";
    static constexpr const char* AdditionalAmmoValueKey = "AdditionalAmmoValue";
    static constexpr const char* IncreaseDamageValueKey = "IncreaseDamageValue";
    static constexpr const char* IncreaseProjectileRangeValueKey = "IncreaseProjectileRangeValue";
    static constexpr const char* ReduceReloadSpeedValueKey = "ReduceReloadSpeedValue";

    PerkValueRepository();

    // By the perk's kind; ThroughWalls and kinds outside the table raise
    // ArgumentOutOfRangeException.
    float GetPerkValue(const Perk& perk) const;
    float GetPerkValue(PerkName kind) const;

    float IncreaseMaxHealthValue() const { return CurrentByKey(IncreaseMaxHealthValueKey); }
    float IncreaseSpeedValue() const { return CurrentByKey(IncreaseSpeedValueKey); }
    float AdditionalAmmoValue() const { return CurrentByKey(AdditionalAmmoValueKey); }
    float IncreaseDamageValue() const { return CurrentByKey(IncreaseDamageValueKey); }
    float IncreaseProjectileRangeValue() const { return CurrentByKey(IncreaseProjectileRangeValueKey); }
    float ReduceReloadSpeedValue() const { return CurrentByKey(ReduceReloadSpeedValueKey); }
};

}  // namespace Development::Perks::Repository
