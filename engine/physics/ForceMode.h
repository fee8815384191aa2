#pragma once
#include <array>
#include <cstdint>
#include <utility>

namespace Engine {

// How Rigidbody::AddForce reads its vector.
enum class ForceMode : uint8_t {
    Force = 0,           // newtons, spread over the next physics step (mass counts)
    Impulse = 1,         // newton-seconds, at once (mass counts)
    VelocityChange = 2,  // metres per second, at once (mass ignored)
    Acceleration = 3,    // metres per second squared, over the next physics step (mass ignored)
};

constexpr auto EnumNames(ForceMode) {
    return std::array{std::pair{ForceMode::Force, "Force"}, std::pair{ForceMode::Impulse, "Impulse"},
                      std::pair{ForceMode::VelocityChange, "VelocityChange"},
                      std::pair{ForceMode::Acceleration, "Acceleration"}};
}

}  // namespace Engine
