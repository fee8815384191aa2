/*
 * Defines three bot difficulty levels and a table pairing each with its text.
 */
#pragma once
#include <array>
#include <utility>

namespace Development::Bots {

enum class BotDifficulty : int {
    Easy = 0,
    Middle = 1,
    Hard = 2,
};

// The argument's value is ignored; its type alone picks this overload.
constexpr auto EnumNames(BotDifficulty) {
    return std::array{std::pair{BotDifficulty::Easy, "Easy"}, std::pair{BotDifficulty::Middle, "Middle"},
                      std::pair{BotDifficulty::Hard, "Hard"}};
}

}  // namespace Development::Bots
