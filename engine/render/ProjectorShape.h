#pragma once
#include <array>
#include <cstdint>
#include <utility>

namespace Engine {

// What a ground projector draws: a ring (a band around its centre), the fan-shaped aim area
// that opens toward the projector's forward direction, or a filled circle.
enum class ProjectorShape : uint8_t { Ring, AimFan, Circle };

constexpr auto EnumNames(ProjectorShape) {
    return std::array{std::pair{ProjectorShape::Ring, "Ring"}, std::pair{ProjectorShape::AimFan, "AimFan"},
                      std::pair{ProjectorShape::Circle, "Circle"}};
}

}  // namespace Engine
