/*
 * Defines the match modes with explicit 32-bit values and pairs each with its name; a new mode
 * needs a pair too.
 */
#pragma once
#include <array>
#include <cstdint>
#include <utility>

namespace Development::Room {

enum class RoomMode : int32_t {
    Any = 0,
    Deathmatch = 1,
    BattleRoyale = 2,
};

constexpr auto EnumNames(RoomMode) {
    return std::array{std::pair{RoomMode::Any, "Any"}, std::pair{RoomMode::Deathmatch, "Deathmatch"},
                      std::pair{RoomMode::BattleRoyale, "BattleRoyale"}};
}

}  // namespace Development::Room
