#pragma once
#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace Engine {

// A 4x4 transform, column-major as OpenGL takes it: element (row, column) is m[column * 4 + row].
// World space is left-handed like the rest of the engine (x right, y up, z forward); the
// projections map a camera's forward (+z in view space) into OpenGL's clip space.
struct Matrix4x4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static constexpr Matrix4x4 Identity() { return {}; }

    float& At(int row, int column) { return m[column * 4 + row]; }
    float At(int row, int column) const { return m[column * 4 + row]; }

    // Translation * rotation * scale.
    static Matrix4x4 TRS(Vector3 position, Quaternion rotation, Vector3 scale) {
        const Vector3 right = rotation * Vector3{scale.x, 0, 0};
        const Vector3 up = rotation * Vector3{0, scale.y, 0};
        const Vector3 forward = rotation * Vector3{0, 0, scale.z};
        Matrix4x4 r;
        r.SetColumn(0, right, 0);
        r.SetColumn(1, up, 0);
        r.SetColumn(2, forward, 0);
        r.SetColumn(3, position, 1);
        return r;
    }

    // The view transform of a camera at `position` turned by `rotation` (no scale): world to
    // view space, where the camera looks along +z.
    static Matrix4x4 View(Vector3 position, Quaternion rotation) {
        const Vector3 right = rotation * Vector3::Right();
        const Vector3 up = rotation * Vector3::Up();
        const Vector3 forward = rotation * Vector3::Forward();
        Matrix4x4 r;
        r.At(0, 0) = right.x, r.At(0, 1) = right.y, r.At(0, 2) = right.z, r.At(0, 3) = -Vector3::Dot(right, position);
        r.At(1, 0) = up.x, r.At(1, 1) = up.y, r.At(1, 2) = up.z, r.At(1, 3) = -Vector3::Dot(up, position);
        r.At(2, 0) = forward.x, r.At(2, 1) = forward.y, r.At(2, 2) = forward.z,
                r.At(2, 3) = -Vector3::Dot(forward, position);
        return r;
    }

    // Vertical field of view in degrees; view-space depth `nearClip`..`farClip` maps to -1..1.
    static Matrix4x4 Perspective(float fovDegrees, float aspect, float nearClip, float farClip) {
        const float f = 1.0f / std::tan(fovDegrees * Mathf::Deg2Rad * 0.5f);
        Matrix4x4 r;
        r.At(0, 0) = f / aspect;
        r.At(1, 1) = f;
        r.At(2, 2) = (farClip + nearClip) / (farClip - nearClip);
        r.At(2, 3) = -2.0f * farClip * nearClip / (farClip - nearClip);
        r.At(3, 2) = 1.0f;
        r.At(3, 3) = 0.0f;
        return r;
    }

    // `size` is half the visible height in world units.
    static Matrix4x4 Orthographic(float size, float aspect, float nearClip, float farClip) {
        Matrix4x4 r;
        r.At(0, 0) = 1.0f / (size * aspect);
        r.At(1, 1) = 1.0f / size;
        r.At(2, 2) = 2.0f / (farClip - nearClip);
        r.At(2, 3) = -(farClip + nearClip) / (farClip - nearClip);
        return r;
    }

    Matrix4x4 operator*(const Matrix4x4& b) const {
        Matrix4x4 r;
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 4; ++row) {
                float s = 0;
                for (int k = 0; k < 4; ++k) s += At(row, k) * b.At(k, c);
                r.At(row, c) = s;
            }
        return r;
    }

    // Full product with w = 1; `w` receives the homogeneous coordinate (no division).
    Vector3 MultiplyPoint4(Vector3 p, float& w) const {
        w = At(3, 0) * p.x + At(3, 1) * p.y + At(3, 2) * p.z + At(3, 3);
        return {At(0, 0) * p.x + At(0, 1) * p.y + At(0, 2) * p.z + At(0, 3),
                At(1, 0) * p.x + At(1, 1) * p.y + At(1, 2) * p.z + At(1, 3),
                At(2, 0) * p.x + At(2, 1) * p.y + At(2, 2) * p.z + At(2, 3)};
    }
    // Affine transform of a point (w = 1, no division).
    Vector3 MultiplyPoint3x4(Vector3 p) const {
        float w;
        return MultiplyPoint4(p, w);
    }
    Vector3 MultiplyVector(Vector3 v) const {
        return {At(0, 0) * v.x + At(0, 1) * v.y + At(0, 2) * v.z, At(1, 0) * v.x + At(1, 1) * v.y + At(1, 2) * v.z,
                At(2, 0) * v.x + At(2, 1) * v.y + At(2, 2) * v.z};
    }
    Vector3 Column(int c) const { return {At(0, c), At(1, c), At(2, c)}; }

private:
    void SetColumn(int c, Vector3 v, float w) {
        At(0, c) = v.x;
        At(1, c) = v.y;
        At(2, c) = v.z;
        At(3, c) = w;
    }
};

}  // namespace Engine
