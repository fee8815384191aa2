#pragma once
#include "engine/math/Vector3.h"

namespace Engine {

class Collider;

// The closest hit of a ray cast. `collider` stays valid until that collider is destroyed (at the
// end of a frame at the earliest); keep a Ref<Collider> to hold on to it longer.
struct RaycastHit {
    Vector3 point;      // where the ray meets the surface, world space
    Vector3 normal;     // surface normal there, unit length, facing the ray's origin
    float distance = 0;  // from the ray's origin to `point`
    Collider* collider = nullptr;
};

}  // namespace Engine
