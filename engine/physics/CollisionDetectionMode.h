#pragma once
#include <array>
#include <cstdint>
#include <utility>

namespace Engine {

// How a rigid body looks for contacts. Discrete tests positions at the end of each step only, so a
// fast small body can pass through a thin wall; every continuous mode sweeps the body's motion over
// the step and stops it at the first surface it would cross.
enum class CollisionDetectionMode : uint8_t {
    Discrete = 0,
    Continuous = 1,
    ContinuousDynamic = 2,
    ContinuousSpeculative = 3,
};

constexpr auto EnumNames(CollisionDetectionMode) {
    return std::array{std::pair{CollisionDetectionMode::Discrete, "Discrete"},
                      std::pair{CollisionDetectionMode::Continuous, "Continuous"},
                      std::pair{CollisionDetectionMode::ContinuousDynamic, "ContinuousDynamic"},
                      std::pair{CollisionDetectionMode::ContinuousSpeculative, "ContinuousSpeculative"}};
}

}  // namespace Engine
