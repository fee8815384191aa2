/*
 * Turns the camera's fields and its object's transform into view and projection matrices, and
 * converts between world points and pixels in both directions. Both directions use the same
 * guarded clip distances, field of view and pixel size, so they have to change together.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/render/Renderer.h"

namespace Engine {

namespace {
// Guards against fields set to nonsense in a data file: the matrices must stay finite.
float SafeNear(float nearClip) { return nearClip > 1e-4f ? nearClip : 1e-4f; }
// A far plane not beyond the near one is moved to one unit behind it: near 0.1 and far 0.05 give
// 1.1.
float SafeFar(float nearClip, float farClip) { return farClip > SafeNear(nearClip) + 1e-3f ? farClip : SafeNear(nearClip) + 1.0f; }
float SafeFov(float fov) { return std::clamp(fov, 1.0f, 179.0f); }
}  // namespace

// A Renderer, when present, decides alone. Otherwise enabled cameras without a target texture are
// scanned: the first one tagged MainCamera wins, else the first found, else null.
Camera* Camera::Main(const Runtime& runtime) {
    if (const auto* renderer = runtime.GetSystem<Renderer>()) return renderer->MainCamera();
    Camera* first = nullptr;
    for (Camera* c : runtime.FindObjectsOfType<Camera>()) {
        if (!c->IsActiveAndEnabled() || !c->TargetTexture.empty()) continue;
        if (c->Host().CompareTag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
}

void Camera::SetPixelSize(int width, int height) {
    // At least one pixel each way, since ScreenPointToRay divides by both sizes.
    pixelWidth = std::max(1, width);
    pixelHeight = std::max(1, height);
}

Matrix4x4 Camera::ViewMatrix() const { return Matrix4x4::View(Host().Position(), Host().Rotation()); }

Matrix4x4 Camera::ProjectionMatrix() const {
    const float n = SafeNear(NearClip), f = SafeFar(NearClip, FarClip);
    if (Orthographic) return Matrix4x4::Orthographic(std::max(OrthographicSize, 1e-3f), Aspect(), n, f);
    return Matrix4x4::Perspective(SafeFov(FieldOfView), Aspect(), n, f);
}

bool Camera::WorldToScreen(Vector3 world, Vector2& screenPixels) const {
    const Vector3 view = ViewMatrix().MultiplyPoint3x4(world);
    // Written as a negated comparison so that NaN is refused as well. On false, screenPixels is
    // left untouched.
    if (!(view.z >= SafeNear(NearClip))) return false;
    float w;
    const Vector3 clip = ProjectionMatrix().MultiplyPoint4(view, w);
    if (!(w > 0.0f)) return false;
    const float ndcX = clip.x / w, ndcY = clip.y / w;
    // Pixel y grows downwards, so ndcY = 1 is row 0. The centre (0, 0) of an 800 by 600 picture
    // gives (400, 300).
    screenPixels = {(ndcX * 0.5f + 0.5f) * static_cast<float>(pixelWidth),
                    (0.5f - ndcY * 0.5f) * static_cast<float>(pixelHeight)};
    return true;
}

void Camera::ScreenPointToRay(Vector2 screenPixels, Vector3& origin, Vector3& direction) const {
    const float ndcX = screenPixels.x / static_cast<float>(pixelWidth) * 2.0f - 1.0f;
    const float ndcY = 1.0f - screenPixels.y / static_cast<float>(pixelHeight) * 2.0f;
    const SceneObject& host = Host();
    const Vector3 right = host.Right(), up = host.Up(), forward = host.Forward();
    const float n = SafeNear(NearClip);
    if (Orthographic) {
        // OrthographicSize is half the view height: with 5, the top edge lies 5 units above the
        // centre.
        const float halfHeight = std::max(OrthographicSize, 1e-3f);
        origin = host.Position() + right * (ndcX * halfHeight * Aspect()) + up * (ndcY * halfHeight) + forward * n;
        direction = forward;
        return;
    }
    const float tanHalf = std::tan(SafeFov(FieldOfView) * Mathf::Deg2Rad * 0.5f);
    direction = (forward + right * (ndcX * tanHalf * Aspect()) + up * (ndcY * tanHalf)).Normalized();
    // Puts the origin on the near plane, not at distance n: with n = 0.1 and a dot product of 0.5,
    // it lies 0.2 along the ray.
    origin = host.Position() + direction * (n / std::max(Vector3::Dot(direction, forward), 1e-6f));
}

void Camera::VisitFields(FieldVisitor& v) {
    v("FieldOfView", FieldOfView);
    v("NearClip", NearClip);
    v("FarClip", FarClip);
    v("ClearColor", ClearColor);
    v("Orthographic", Orthographic);
    v("OrthographicSize", OrthographicSize);
    v("FogStart", FogStart);
    v("FogEnd", FogEnd);
    v("TargetTexture", TargetTexture);
    v("TextureWidth", TextureWidth);
    v("TextureHeight", TextureHeight);
}

void Camera::OnEnable() {
    if (auto* renderer = GetRuntime().GetSystem<Renderer>()) renderer->Register(*this);
}

void Camera::OnDisable() {
    if (auto* renderer = GetRuntime().GetSystem<Renderer>()) renderer->Unregister(*this);
}

THICKET_COMPONENT(Camera)

}  // namespace Engine
