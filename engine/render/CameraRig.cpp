/*
 * Keeps a rig object at its anchor plus an offset, and turns view-relative directions into
 * ground-plane ones. Awake fills in an unset camera from the children; LateUpdate then moves the
 * rig, carrying the smoothing velocity from frame to frame, while SnapToAnchor jumps there and
 * clears that velocity.
 */
#include "engine/render/CameraRig.h"

#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"

namespace Engine {

Quaternion CameraRig::CameraRotation() const {
    if (const auto* camera = Camera.Get()) return camera->Host().Rotation();
    return Host().Rotation();
}

Vector3 CameraRig::ViewToGround(Vector3 direction) const {
    const float length = direction.Magnitude();
    // Written as a negated test so that a NaN length also gives the zero vector.
    if (!(length > 0.0f)) return {};
    // Yaw only: a camera looking steeply down must not shrink the "forward" push.
    Vector3 forward = CameraForward();
    forward.y = 0;
    if (forward.SqrMagnitude() < 1e-8f) {
        forward = CameraRotation() * Vector3::Up();  // looking straight down: screen up is forward
        forward.y = 0;
    }
    forward = forward.Normalized();
    const Vector3 right{forward.z, 0, -forward.x};
    Vector3 world = right * direction.x + forward * direction.z;
    world.y = 0;
    const float m = world.Magnitude();
    // A y part of the input counts in the length but not in the heading: (3, 4, 0) flattens to 3
    // along right and is scaled by 5/3 to length 5.
    return m > 0.0f ? world * (length / m) : Vector3{};
}

void CameraRig::SnapToAnchor() {
    if (const SceneObject* anchor = Anchor.Get()) {
        Host().SetPosition(anchor->Position() + Offset);
        velocity = {};
    }
}

void CameraRig::VisitFields(FieldVisitor& v) {
    v("Anchor", Anchor);
    v("Offset", Offset);
    v("SmoothTime", SmoothTime);
    v("Camera", Camera);
}

void CameraRig::Awake() {
    if (!Camera) Camera = Host().GetComponentInChildren<::Engine::Camera>(true);
}

void CameraRig::LateUpdate() {
    const SceneObject* anchor = Anchor.Get();
    if (!anchor) return;
    const Vector3 target = anchor->Position() + Offset;
    const float dt = GetRuntime().GetTime().DeltaTime();
    if (SmoothTime <= 0.0f || dt <= 0.0f)
        Host().SetPosition(target);
    else
        Host().SetPosition(Vector3::SmoothDamp(Host().Position(), target, velocity, SmoothTime, dt));
}

THICKET_COMPONENT(CameraRig)

}  // namespace Engine
