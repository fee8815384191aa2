/*
 * Tells the physics world about changes to a collider and works out its world-space box. Setters
 * store the new value first and then, if the collider has a body, pass the change on through
 * WorldOf, so settings made earlier are simply kept. Enabling queues the collider with the world,
 * while disabling and destroying are separate notices. Bounds needs no world: it reads the shape
 * and the object's transform afresh on each call.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WorldImpl.h"

namespace Engine {

namespace {
// Null for a template, an object outside a runtime, or a runtime without a PhysicsWorld; callers
// then skip the notice.
PhysicsDetail::WorldImpl* WorldOf(const Component& c) {
    if (c.Host().IsTemplate() || !c.Host().GetRuntime()) return nullptr;
    PhysicsWorld* world = c.GetRuntime().GetSystem<PhysicsWorld>();
    return world ? &world->Impl() : nullptr;
}
}  // namespace

void Collider::SetIsTrigger(bool value) {
    if (isTrigger == value) return;
    isTrigger = value;
    if (body)
        if (auto* w = WorldOf(*this)) w->MarkDirty(*body);
}

void Collider::SetMaterial(std::shared_ptr<PhysicsMaterial> value) {
    material = std::move(value);
    if (body)
        if (auto* w = WorldOf(*this)) w->MaterialChanged(*this);
}

void Collider::ShapeChanged() {
    if (body)
        if (auto* w = WorldOf(*this)) w->MarkDirty(*body);
}

Rigidbody* Collider::AttachedRigidbody() const { return Host().GetComponent<Rigidbody>(); }

Engine::Bounds Collider::Bounds() const {
    const ColliderShape local = LocalShape();
    const SceneObject& host = Host();
    const Vector3 scale = host.LossyScale();
    const Quaternion rotation = host.Rotation();
    // Sizes use the scale's magnitude, but the centre offset below keeps its sign, so a mirrored
    // object's box moves to the other side without turning inside out.
    const Vector3 s{std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)};
    const Vector3 center = host.Position() + rotation * Vector3::Scale(local.center, scale);
    switch (local.kind) {
        case ColliderShapeKind::Box: {
            const Vector3 half = Vector3::Scale({std::fabs(local.size.x), std::fabs(local.size.y), std::fabs(local.size.z)}, s) * 0.5f;
            const Vector3 ax = rotation * Vector3::Right(), ay = rotation * Vector3::Up(), az = rotation * Vector3::Forward();
            // Each world extent sums what the three rotated half-axes reach along it: a 2-unit
            // cube turned 45 degrees about the vertical has x extent 0.707 + 0.707, about 1.41.
            const Vector3 extents{std::fabs(ax.x) * half.x + std::fabs(ay.x) * half.y + std::fabs(az.x) * half.z,
                                  std::fabs(ax.y) * half.x + std::fabs(ay.y) * half.y + std::fabs(az.y) * half.z,
                                  std::fabs(ax.z) * half.x + std::fabs(ay.z) * half.y + std::fabs(az.z) * half.z};
            return Engine::Bounds(center, extents * 2.0f);
        }
        case ColliderShapeKind::Sphere: {
            const float r = std::fabs(local.radius) * std::max({s.x, s.y, s.z});
            return Engine::Bounds(center, Vector3::One() * (2.0f * r));
        }
        case ColliderShapeKind::Capsule: {
            const float r = std::fabs(local.radius) * std::max(s.x, s.z);
            // Height never drops below the diameter, so halfSegment can't be negative: radius 0.5
            // and height 2 under scale (3, 1, 1) give r 1.5, h 3 and a plain sphere.
            const float h = std::max(std::fabs(local.height) * s.y, 2.0f * r);
            const Vector3 axis = local.upright ? Vector3::Up() : rotation * Vector3::Up();
            const float halfSegment = h * 0.5f - r;
            const Vector3 extents{std::fabs(axis.x) * halfSegment + r, std::fabs(axis.y) * halfSegment + r,
                                  std::fabs(axis.z) * halfSegment + r};
            return Engine::Bounds(center, extents * 2.0f);
        }
    }
    return Engine::Bounds(center, Vector3::Zero());
}

void Collider::VisitFields(FieldVisitor& v) {
    v("IsTrigger", isTrigger);
    v("Material", material);
}

void Collider::OnEnable() {
    if (auto* w = WorldOf(*this)) w->Enqueue(*this);
}

void Collider::OnDisable() {
    if (auto* w = WorldOf(*this)) w->Unregister(*this);
}

void Collider::OnDestroy() {
    if (auto* w = WorldOf(*this)) w->ColliderDestroyed(*this);
}

}  // namespace Engine
