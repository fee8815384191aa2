/*
 * Tells the soft and hard currency apart and pairs each value with its name.
 */
#pragma once
#include <array>
#include <utility>

namespace Development::Settings {

enum class CoinType : int {
    Soft = 0,
    Hard = 1,
};

constexpr auto EnumNames(CoinType) { return std::array{std::pair{CoinType::Soft, "Soft"}, std::pair{CoinType::Hard, "Hard"}}; }

}  // namespace Development::Settings
