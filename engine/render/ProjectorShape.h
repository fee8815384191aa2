#pragma once
#include <array>
#include <cstdint>
#include <utility>

namespace Engine {

// What a ground projector draws: a ring (a band around its centre), the fan-shaped aim area
// that opens toward the projector's forward direction, a filled circle, or everything of its
// rectangle outside a circle (a tint beyond an edge).
enum class ProjectorShape : uint8_t { Ring, AimFan, Circle, Outside };

constexpr auto EnumNames(ProjectorShape) {
    return std::array{std::pair{ProjectorShape::Ring, "Ring"}, std::pair{ProjectorShape::AimFan, "AimFan"},
                      std::pair{ProjectorShape::Circle, "Circle"}, std::pair{ProjectorShape::Outside, "Outside"}};
}

}  // namespace Engine
