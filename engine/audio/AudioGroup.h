#pragma once
#include <array>
#include <cstddef>
#include <utility>

namespace Engine {

// The player's two volume controls: every source belongs to one of them.
enum class AudioGroup : int {
    Effects,
    Music,
};

inline constexpr size_t AudioGroupCount = 2;

constexpr auto EnumNames(AudioGroup) {
    return std::array{std::pair{AudioGroup::Effects, "Effects"}, std::pair{AudioGroup::Music, "Music"}};
}

}  // namespace Engine
