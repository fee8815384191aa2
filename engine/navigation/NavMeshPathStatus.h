#pragma once
#include <cstdint>

namespace Engine {

// A path either reaches its destination or there is none: a path that would stop short of an
// unreachable destination is not offered.
enum class NavMeshPathStatus : uint8_t { PathComplete = 0, PathInvalid = 2 };

}  // namespace Engine
