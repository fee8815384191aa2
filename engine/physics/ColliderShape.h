#pragma once
#include <cstdint>

#include "engine/math/Vector3.h"

namespace Engine {

enum class ColliderShapeKind : uint8_t { Box, Sphere, Capsule };

// The solid a collider stands for, in its object's local space before scale. Capsules run along
// the local vertical axis; an upright capsule stays vertical whatever the object's rotation (the
// character mover).
struct ColliderShape {
    ColliderShapeKind kind = ColliderShapeKind::Box;
    Vector3 center;
    Vector3 size = Vector3::One();  // box: full size along each axis
    float radius = 0.5f;            // sphere and capsule
    float height = 2.0f;            // capsule: full height, both caps included
    bool upright = false;
};

}  // namespace Engine
