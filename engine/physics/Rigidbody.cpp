/*
 * Holds a body's settings and velocities in the component and passes changes on to the physics
 * world when there is one. Setters store the value first, then notify the world. Velocity has two
 * homes: the Bullet object while the body is dynamic and in the world, the fields otherwise.
 * SetIsKinematic and OnDisable therefore copy Bullet's values back before they announce the
 * change.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/Runtime.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/WorldImpl.h"

namespace Engine {

using PhysicsDetail::BodyKind;
using PhysicsDetail::FromBt;
using PhysicsDetail::ToBt;

namespace {
// Null for a template, for an object without a runtime, and for a runtime that has no
// PhysicsWorld; setters then change only their fields.
PhysicsDetail::WorldImpl* WorldOf(const Component& c) {
    if (c.Host().IsTemplate() || !c.Host().GetRuntime()) return nullptr;
    PhysicsWorld* world = c.GetRuntime().GetSystem<PhysicsWorld>();
    return world ? &world->Impl() : nullptr;
}

bool Simulated(const PhysicsDetail::Body* body) { return body && body->inWorld && body->kind == BodyKind::Dynamic; }
}  // namespace

void Rigidbody::BodySettingsChanged() {
    if (auto* w = WorldOf(*this)) w->RigidbodySettingsChanged(*this);
}

void Rigidbody::KindChanged() {
    if (auto* w = WorldOf(*this)) w->RigidbodyKindChanged(*this);
}

void Rigidbody::SetMass(float value) {
    // Zero, negative and NaN values leave the old mass in place.
    mass = value > 0 ? value : mass;
    BodySettingsChanged();
}

void Rigidbody::SetDrag(float value) {
    drag = value < 0 ? 0 : value;
    BodySettingsChanged();
}

void Rigidbody::SetAngularDrag(float value) {
    angularDrag = value < 0 ? 0 : value;
    BodySettingsChanged();
}

void Rigidbody::SetUseGravity(bool value) {
    useGravity = value;
    BodySettingsChanged();
}

void Rigidbody::SetFreezeRotation(bool value) {
    freezeRotation = value;
    // Stops the spin the body already has; while the flag is set, SetAngularVelocity turns
    // whatever it is given into zero.
    if (value) SetAngularVelocity(Vector3::Zero());
    BodySettingsChanged();
}

void Rigidbody::SetCollisionDetectionMode(Engine::CollisionDetectionMode value) {
    detectionMode = value;
    BodySettingsChanged();
}

void Rigidbody::SetIsKinematic(bool value) {
    if (isKinematic == value) return;
    // A body leaving the simulation keeps the velocity it had.
    if (value && Simulated(body)) {
        velocity = FromBt(body->object->getLinearVelocity());
        angularVelocity = FromBt(body->object->getAngularVelocity());
    }
    isKinematic = value;
    KindChanged();
}

Vector3 Rigidbody::Velocity() const { return Simulated(body) ? FromBt(body->object->getLinearVelocity()) : velocity; }

void Rigidbody::SetVelocity(Vector3 value) {
    velocity = value;
    if (Simulated(body)) {
        body->object->setLinearVelocity(ToBt(value));
        // A sleeping body would not move with its new velocity until something woke it.
        body->object->activate(true);
    }
}

Vector3 Rigidbody::AngularVelocity() const {
    return Simulated(body) ? FromBt(body->object->getAngularVelocity()) : angularVelocity;
}

void Rigidbody::SetAngularVelocity(Vector3 value) {
    angularVelocity = freezeRotation ? Vector3::Zero() : value;
    if (Simulated(body)) body->object->setAngularVelocity(ToBt(angularVelocity));
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
    if (isKinematic) return;
    // Mass can also be filled in through VisitFields, which skips the check in SetMass, so a
    // non-positive value counts as 1 here.
    const float m = mass > 0 ? mass : 1.0f;
    switch (mode) {
        case ForceMode::VelocityChange: SetVelocity(Velocity() + force); break;
        case ForceMode::Impulse: SetVelocity(Velocity() + force / m); break;
        case ForceMode::Force:
            // Bullet spreads it over the next step and then forgets it; with nothing simulating
            // the body there is nothing to spread it over.
            if (Simulated(body)) body->object->applyCentralForce(ToBt(force));
            break;
        case ForceMode::Acceleration:
            // Bullet divides a force by the mass, so multiplying first cancels that out: 3 on a
            // mass of 2 is applied as 6 and accelerates by 3.
            if (Simulated(body)) body->object->applyCentralForce(ToBt(force * m));
            break;
    }
}

void Rigidbody::VisitFields(FieldVisitor& v) {
    v("Mass", mass);
    v("Drag", drag);
    v("AngularDrag", angularDrag);
    v("UseGravity", useGravity);
    v("IsKinematic", isKinematic);
    v("FreezeRotation", freezeRotation);
    v("CollisionDetectionMode", detectionMode);
}

void Rigidbody::OnEnable() { KindChanged(); }

void Rigidbody::OnDisable() {
    if (Simulated(body)) {
        velocity = FromBt(body->object->getLinearVelocity());
        angularVelocity = FromBt(body->object->getAngularVelocity());
    }
    KindChanged();
}

void Rigidbody::OnDestroy() {
    // With no world to tell, the body's link back to this component is cleared here, so that it
    // does not dangle.
    if (auto* w = WorldOf(*this))
        w->RigidbodyDestroyed(*this);
    else if (body)
        body->rigidbody = nullptr;
    body = nullptr;
}

THICKET_COMPONENT(Rigidbody)

}  // namespace Engine
