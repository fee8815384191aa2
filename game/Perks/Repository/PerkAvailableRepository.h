#pragma once
#include "Managers/Repository/RemoteTunedRepository.h"
#include "Perks/PerkName.h"

namespace Development::Perks {
class Perk;
}

namespace Development::Perks::Repository {

// Per perk kind, whether the perk may be offered to the player. It takes its defaults already
// on creation, so a character cloned in the repositories' first frame builds its perks from the
// real values rather than from "nothing is available".
class PerkAvailableRepository : public Managers::Repository::RemoteTunedRepository<PerkAvailableRepository, bool> {
public:
    static constexpr bool ReadsOnCreation = true;

    static constexpr const char* IncreaseMaxHealthAvailableKey = "IncreaseMaxHealthAvailable";
    static constexpr const char* IncreaseSpeedAvailableKey = "IncreaseSpeedAvailable";
    static constexpr const char* ThroughWallsAvailableKey = "ThroughWallsAvailable";
    static constexpr const char* AdditionalAmmoAvailableKey = "AdditionalAmmoAvailable";
    static constexpr const char* IncreaseDamageAvailableKey = "IncreaseDamageAvailable";
    static constexpr const char* IncreaseProjectileRangeAvailableKey = "IncreaseProjectileRangeAvailable";
    static constexpr const char* ReduceReloadSpeedAvailableKey = "ReduceReloadSpeedAvailable";

    PerkAvailableRepository();

    // By the perk's kind; a kind outside the table raises ArgumentOutOfRangeException.
    bool GetPerkAvailable(const Perk& perk) const;
    bool GetPerkAvailable(PerkName kind) const;

    bool IncreaseMaxHealthAvailable() const { return CurrentByKey(IncreaseMaxHealthAvailableKey); }
    bool IncreaseSpeedAvailable() const { return CurrentByKey(IncreaseSpeedAvailableKey); }
    bool ThroughWallsAvailable() const { return CurrentByKey(ThroughWallsAvailableKey); }
    bool AdditionalAmmoAvailable() const { return CurrentByKey(AdditionalAmmoAvailableKey); }
    bool IncreaseDamageAvailable() const { return CurrentByKey(IncreaseDamageAvailableKey); }
    bool IncreaseProjectileRangeAvailable() const { return CurrentByKey(IncreaseProjectileRangeAvailableKey); }
    bool ReduceReloadSpeedAvailable() const { return CurrentByKey(ReduceReloadSpeedAvailableKey); }
};

}  // namespace Development::Perks::Repository
