#pragma once
#include <cstdint>
#include <string_view>

namespace Development::Perks {

// The perk kinds the availability and strength repositories know (their remote keys begin with
// these names).
enum class PerkName : int32_t {
    IncreaseMaxHealth = 0,
    IncreaseSpeed = 1,
    ThroughWalls = 2,
    AdditionalAmmo = 3,
    IncreaseDamage = 4,
    IncreaseProjectileRange = 5,
    ReduceReloadSpeed = 6,
};

// "IncreaseMaxHealth" ...; empty for a value outside the enumeration.
constexpr std::string_view NameOf(PerkName kind) {
    switch (kind) {
        case PerkName::IncreaseMaxHealth: return "IncreaseMaxHealth";
        case PerkName::IncreaseSpeed: return "IncreaseSpeed";
        case PerkName::ThroughWalls: return "ThroughWalls";
        case PerkName::AdditionalAmmo: return "AdditionalAmmo";
        case PerkName::IncreaseDamage: return "IncreaseDamage";
        case PerkName::IncreaseProjectileRange: return "IncreaseProjectileRange";
        case PerkName::ReduceReloadSpeed: return "ReduceReloadSpeed";
    }
    return {};
}

}  // namespace Development::Perks
