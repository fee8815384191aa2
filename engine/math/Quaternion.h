/*
 * Rotations are built here from angles, axes or directions, then chained, blended and applied to
 * vectors. In a product a * b, b acts first, and the Euler factory relies on that. Inverse, Angle,
 * Slerp and the vector product assume unit length, which the four-float constructor does not
 * check. A quaternion and its negation describe the same rotation, so Angle and Slerp handle the
 * sign of the dot product themselves.
 */
#pragma once
#include <cmath>

#include "engine/math/Vector3.h"

namespace Engine {

// Unit quaternion for rotations. Euler angles are degrees applied in the order z, x, y
// (roll, then pitch, then yaw), matching the left-handed axes described in Vector3.h.
struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quaternion Identity() { return {0, 0, 0, 1}; }

    static Quaternion AngleAxis(float degrees, Vector3 axis) {
        // The half-angle formula gives a unit quaternion only for a unit axis. An axis shorter
        // than about 1e-5 normalizes to zero, so callers need a real direction. Ninety degrees
        // about +y gives about (0, 0.707, 0, 0.707).
        axis = axis.Normalized();
        const float half = degrees * Mathf::Deg2Rad * 0.5f;
        const float s = std::sin(half);
        return {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
    }
    static Quaternion Euler(float ex, float ey, float ez) {
        // The rightmost factor acts first, which yields roll, pitch, yaw. EulerAngles decomposes
        // in this same order, so changing one requires changing the other.
        return AngleAxis(ey, Vector3::Up()) * AngleAxis(ex, Vector3::Right()) * AngleAxis(ez, Vector3::Forward());
    }
    static Quaternion Euler(Vector3 e) { return Euler(e.x, e.y, e.z); }

    // Rotation whose forward axis is `forward` and whose up axis is as close to `up` as possible.
    static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::Up()) {
        forward = forward.Normalized();
        // Normalized turns a very short vector into zero, which names no direction to look in.
        if (forward.SqrMagnitude() < 1e-10f) return Identity();
        Vector3 right = Vector3::Cross(up, forward);
        // When forward is parallel to up, their cross product vanishes. World forward then stands
        // in for up, and if forward lies along that as well, +x serves as right. Looking straight
        // up with the default up gives right = -x.
        if (right.SqrMagnitude() < 1e-10f) right = Vector3::Cross(Vector3::Forward(), forward).SqrMagnitude() > 1e-10f
                                                       ? Vector3::Cross(Vector3::Forward(), forward)
                                                       : Vector3::Right();
        right = right.Normalized();
        // Already unit length, since forward and right are perpendicular unit vectors.
        const Vector3 u = Vector3::Cross(forward, right);
        // Columns of the rotation matrix are right, up, forward.
        const float m00 = right.x, m01 = u.x, m02 = forward.x;
        const float m10 = right.y, m11 = u.y, m12 = forward.y;
        const float m20 = right.z, m21 = u.z, m22 = forward.z;
        const float trace = m00 + m11 + m22;
        Quaternion q;
        // Each branch solves first for a component that is well away from zero, because s, four
        // times that component, divides the others. A half turn about +y has diagonal (-1, 1, -1)
        // and trace -1, so it takes the m11 branch with s = 4 and y = 1.
        if (trace > 0.0f) {
            const float s = std::sqrt(trace + 1.0f) * 2.0f;
            q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
        } else if (m00 > m11 && m00 > m22) {
            const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
            q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
        } else if (m11 > m22) {
            const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
            q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
        } else {
            const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
            q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
        }
        return q.Normalized();
    }

    // The shortest rotation that turns direction `from` onto direction `to`.
    static Quaternion FromToRotation(Vector3 from, Vector3 to) {
        from = from.Normalized();
        to = to.Normalized();
        const float d = Vector3::Dot(from, to);
        if (d >= 1.0f - 1e-6f) return Identity();
        // Opposite directions leave both the cross product and 1 + d near zero, so no axis follows
        // from them. Any perpendicular axis gives a valid half turn; crossing with +x fails when
        // `from` lies along x, hence the second try with +y.
        if (d <= -1.0f + 1e-6f) {
            Vector3 axis = Vector3::Cross(Vector3::Right(), from);
            if (axis.SqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::Up(), from);
            return AngleAxis(180.0f, axis);
        }
        const Vector3 c = Vector3::Cross(from, to);
        // The cross product with 1 + dot as w already points along the half-angle quaternion, so
        // normalizing replaces the trigonometry. From +z to +x this is (0, 1, 0, 1), normalized to
        // 90 degrees about +y. A zero-length input gives d = 0 and no axis, hence the identity.
        return Quaternion{c.x, c.y, c.z, 1.0f + d}.Normalized();
    }

    Quaternion Normalized() const {
        const float m = std::sqrt(x * x + y * y + z * z + w * w);
        // A quaternion of nearly zero length becomes the identity rather than being divided by
        // zero.
        return m > 1e-12f ? Quaternion{x / m, y / m, z / m, w / m} : Identity();
    }
    // This is the conjugate, which equals the inverse only at unit length.
    constexpr Quaternion Inverse() const { return {-x, -y, -z, w}; }
    static constexpr float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    static float Angle(Quaternion a, Quaternion b) {
        // The absolute value makes q and -q count as the same rotation; the upper limit keeps
        // rounding from pushing acos out of its domain.
        const float d = std::fmin(std::fabs(Dot(a, b)), 1.0f);
        // Angles under roughly 0.16 degrees read as exactly 0, which RotateTowards tests for
        // before dividing.
        return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * Mathf::Rad2Deg;
    }
    static Quaternion Slerp(Quaternion a, Quaternion b, float t) {
        t = Mathf::Clamp01(t);
        float d = Dot(a, b);
        // Negating b keeps its rotation but makes the blend take the shorter arc.
        if (d < 0.0f) { b = {-b.x, -b.y, -b.z, -b.w}; d = -d; }
        // For nearly equal rotations sin(theta) approaches zero and the division below would lose
        // precision. A straight blend is close enough there, but must be normalized again.
        if (d > 0.9995f) {
            return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
                .Normalized();
        }
        const float theta = std::acos(d);
        const float s = std::sin(theta);
        const float wa = std::sin((1.0f - t) * theta) / s, wb = std::sin(t * theta) / s;
        return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
    }
    static Quaternion Lerp(Quaternion a, Quaternion b, float t) { return Slerp(a, b, t); }
    static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
        const float angle = Angle(from, to);
        if (angle == 0.0f) return to;
        // The step becomes a fraction of the whole arc: 30 degrees out of 90 gives t = 1/3. Slerp
        // clamps a negative step to 0, so that stays at `from`.
        return Slerp(from, to, std::fmin(1.0f, maxDegrees / angle));
    }

    // Euler angles in degrees, each in [0, 360).
    Vector3 EulerAngles() const {
        // Rounding can push the sine slightly beyond 1, where asin would return NaN.
        const float sinX = Mathf::Clamp(2.0f * (w * x - y * z), -1.0f, 1.0f);
        Vector3 e;
        e.x = std::asin(sinX);
        if (std::fabs(sinX) < 0.9999f) {
            e.y = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y));
            e.z = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z));
        } else {
            // With pitch near plus or minus 90 degrees, yaw and roll turn about the same line and
            // cannot be told apart. Roll is set to 0 and yaw takes the whole turn.
            e.y = std::atan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z));
            e.z = 0.0f;
        }
        auto wrap = [](float rad) {
            float d = rad * Mathf::Rad2Deg;
            d = std::fmod(d, 360.0f);
            // asin and atan2 return negative angles as well: a pitch of -30 is reported as 330.
            return d < 0.0f ? d + 360.0f : d;
        };
        return {wrap(e.x), wrap(e.y), wrap(e.z)};
    }

    constexpr Quaternion operator*(Quaternion b) const {
        return {w * b.x + x * b.w + y * b.z - z * b.y, w * b.y + y * b.w + z * b.x - x * b.z,
                w * b.z + z * b.w + x * b.y - y * b.x, w * b.w - x * b.x - y * b.y - z * b.z};
    }
    // Equals q * v * inverse(q) for a unit quaternion, expanded into two cross products to avoid
    // two full quaternion products.
    Vector3 operator*(Vector3 v) const {
        const Vector3 q{x, y, z};
        const Vector3 t = Vector3::Cross(q, v) * 2.0f;
        return v + t * w + Vector3::Cross(q, t);
    }
    // Exact comparison by component, so q and -q compare unequal although they rotate alike.
    constexpr bool operator==(const Quaternion&) const = default;
};

}  // namespace Engine
