/*
 * Three-float vector used for positions, directions and scales, on which the quaternion and
 * navigation code here builds. Functions that divide by a length treat the near-zero case
 * separately, whereas the division operators leave that to the caller. Interpolation and smoothing
 * lean on the scalar helpers in Mathf. Cross fixes the handedness that LookRotation and
 * FromToRotation depend on.
 */
#pragma once
#include <cmath>

#include "engine/math/Mathf.h"

namespace Engine {

// World axes: +x right, +y up, +z forward. Rotations follow the left-hand rule, so a positive
// turn about +y takes forward (+z) toward right (+x): clockwise seen from above.
struct Vector3 {
    float x = 0, y = 0, z = 0;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    static constexpr Vector3 Zero() { return {0, 0, 0}; }
    static constexpr Vector3 One() { return {1, 1, 1}; }
    static constexpr Vector3 Up() { return {0, 1, 0}; }
    static constexpr Vector3 Down() { return {0, -1, 0}; }
    static constexpr Vector3 Forward() { return {0, 0, 1}; }
    static constexpr Vector3 Back() { return {0, 0, -1}; }
    static constexpr Vector3 Right() { return {1, 0, 0}; }
    static constexpr Vector3 Left() { return {-1, 0, 0}; }

    float Magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    constexpr float SqrMagnitude() const { return x * x + y * y + z * z; }
    Vector3 Normalized() const {
        const float m = Magnitude();
        // Vectors no longer than 1e-5 become zero instead of being blown up from noise;
        // LookRotation tests for that zero.
        return m > 1e-5f ? Vector3{x / m, y / m, z / m} : Vector3{};
    }
    void Normalize() { *this = Normalized(); }

    static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // The order of arguments matters: Cross(Up(), Forward()) is Right(), and swapping them gives
    // Left().
    static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).Magnitude(); }
    static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static Vector3 Lerp(Vector3 a, Vector3 b, float t) {
        // The factor is limited to 0..1, so the result never runs past either end.
        t = Mathf::Clamp01(t);
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDelta) {
        const Vector3 d = target - current;
        const float m = d.Magnitude();
        // Returns the target exactly once it is within reach, so there is no overshoot. The zero
        // test matters when maxDelta is negative: without it, a vector already at its target would
        // be divided by zero.
        if (m <= maxDelta || m == 0.0f) return target;
        return current + d / m * maxDelta;
    }
    static Vector3 ClampMagnitude(Vector3 v, float maxLength) {
        const float sq = v.SqrMagnitude();
        // The root is taken only when the squared length exceeds the limit; shorter vectors come
        // back unchanged.
        if (sq > maxLength * maxLength) return v / std::sqrt(sq) * maxLength;
        return v;
    }
    // Unsigned angle in degrees between two directions.
    static float Angle(Vector3 from, Vector3 to) {
        // One root of the product of squares replaces two separate lengths, and the inputs need
        // not be normalized.
        const float denom = std::sqrt(from.SqrMagnitude() * to.SqrMagnitude());
        // A zero-length direction has no angle; 0 is returned instead of dividing by zero.
        if (denom < 1e-15f) return 0.0f;
        // Rounding can take the cosine of parallel vectors just past 1, where acos would give NaN.
        return std::acos(Mathf::Clamp(Dot(from, to) / denom, -1.0f, 1.0f)) * Mathf::Rad2Deg;
    }
    // Expects a unit normal, as it does not divide by its length. (1, -1, 0) against (0, 1, 0) has
    // dot -1 and becomes (1, 1, 0).
    static Vector3 Reflect(Vector3 direction, Vector3 normal) { return direction - normal * (2.0f * Dot(normal, direction)); }
    static Vector3 ProjectOnPlane(Vector3 v, Vector3 normal) {
        const float sq = normal.SqrMagnitude();
        // Dividing by the squared length below allows a normal of any length, except one too short
        // to define a plane, which leaves v as it is.
        if (sq < Mathf::Epsilon) return v;
        return v - normal * (Dot(v, normal) / sq);
    }
    static Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime, float deltaTime) {
        // Each axis is damped on its own, with no speed limit, and may settle in a different call
        // from the others. The caller must keep the same velocity vector between calls.
        return {Mathf::SmoothDamp(current.x, target.x, velocity.x, smoothTime, deltaTime),
                Mathf::SmoothDamp(current.y, target.y, velocity.y, smoothTime, deltaTime),
                Mathf::SmoothDamp(current.z, target.z, velocity.z, smoothTime, deltaTime)};
    }

    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(Vector3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vector3& operator-=(Vector3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    Vector3& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }
    constexpr bool operator==(const Vector3&) const = default;
    // Any index other than 0 or 1 reaches z; there is no range check.
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
};
constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }

}  // namespace Engine
