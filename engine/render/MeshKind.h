#pragma once
#include <array>
#include <cstdint>
#include <utility>

namespace Engine {

// The procedural shapes a MeshRenderer draws. All are centred on the object's origin: the
// solids around it, the flat ones (Plane, Ring, Disc) lying in the ground plane facing up.
enum class MeshKind : uint8_t { Box, Sphere, Capsule, Cylinder, Cone, Plane, Ring, Disc };

constexpr auto EnumNames(MeshKind) {
    return std::array{std::pair{MeshKind::Box, "Box"},           std::pair{MeshKind::Sphere, "Sphere"},
                      std::pair{MeshKind::Capsule, "Capsule"},   std::pair{MeshKind::Cylinder, "Cylinder"},
                      std::pair{MeshKind::Cone, "Cone"},         std::pair{MeshKind::Plane, "Plane"},
                      std::pair{MeshKind::Ring, "Ring"},         std::pair{MeshKind::Disc, "Disc"}};
}

}  // namespace Engine
