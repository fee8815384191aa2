#pragma once
#include <cmath>

#include "engine/math/Vector3.h"

namespace Engine {

// An axis-aligned box in world space: a centre and half its size along each axis.
class Bounds {
public:
    constexpr Bounds() = default;
    // From the centre and the full size.
    constexpr Bounds(Vector3 center, Vector3 size) : center(center), extents(size * 0.5f) {}

    constexpr Vector3 Center() const { return center; }
    constexpr Vector3 Extents() const { return extents; }
    constexpr Vector3 Size() const { return extents * 2.0f; }
    constexpr Vector3 Min() const { return center - extents; }
    constexpr Vector3 Max() const { return center + extents; }
    void SetCenter(Vector3 value) { center = value; }
    void SetExtents(Vector3 value) { extents = value; }

    // Boundaries count as inside.
    constexpr bool Contains(Vector3 p) const {
        return p.x >= center.x - extents.x && p.x <= center.x + extents.x && p.y >= center.y - extents.y &&
               p.y <= center.y + extents.y && p.z >= center.z - extents.z && p.z <= center.z + extents.z;
    }
    constexpr bool Intersects(const Bounds& o) const {
        return Min().x <= o.Max().x && Max().x >= o.Min().x && Min().y <= o.Max().y && Max().y >= o.Min().y &&
               Min().z <= o.Max().z && Max().z >= o.Min().z;
    }
    // Grows the box to take in `p`.
    void Encapsulate(Vector3 p) {
        const Vector3 lo{std::fmin(Min().x, p.x), std::fmin(Min().y, p.y), std::fmin(Min().z, p.z)};
        const Vector3 hi{std::fmax(Max().x, p.x), std::fmax(Max().y, p.y), std::fmax(Max().z, p.z)};
        center = (lo + hi) * 0.5f;
        extents = (hi - lo) * 0.5f;
    }

private:
    Vector3 center;
    Vector3 extents;
};

}  // namespace Engine
