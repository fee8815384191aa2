#pragma once
#include <array>
#include <cstdint>
#include <utility>

namespace Development::Weapons {

// Only periodic damage compares it with the target's immunities; a direct hit ignores it.
enum class DamageType : int32_t {
    Simple = 0,
    Poison = 1,
    Fire = 2,
    Electricity = 3,
};

constexpr auto EnumNames(DamageType) {
    return std::array{std::pair{DamageType::Simple, "Simple"}, std::pair{DamageType::Poison, "Poison"},
                      std::pair{DamageType::Fire, "Fire"}, std::pair{DamageType::Electricity, "Electricity"}};
}

}  // namespace Development::Weapons
