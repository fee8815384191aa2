#pragma once
#include <array>
#include <cstdint>
#include <utility>

namespace Engine {

// How the bounciness (or friction) of two touching colliders becomes one value. When the two
// materials ask for different modes, the higher one in this order wins: Average, Minimum,
// Multiply, Maximum.
enum class PhysicsMaterialCombine : uint8_t { Average = 0, Minimum = 1, Multiply = 2, Maximum = 3 };

constexpr auto EnumNames(PhysicsMaterialCombine) {
    return std::array{std::pair{PhysicsMaterialCombine::Average, "Average"},
                      std::pair{PhysicsMaterialCombine::Minimum, "Minimum"},
                      std::pair{PhysicsMaterialCombine::Multiply, "Multiply"},
                      std::pair{PhysicsMaterialCombine::Maximum, "Maximum"}};
}

}  // namespace Engine
