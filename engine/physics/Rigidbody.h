#pragma once
#include "engine/core/Component.h"
#include "engine/physics/CollisionDetectionMode.h"
#include "engine/physics/ForceMode.h"

namespace Engine {

namespace PhysicsDetail {
struct Body;
class WorldImpl;
}  // namespace PhysicsDetail

// Makes the collider on the same object a moving body. A dynamic body (not kinematic) is moved by
// the physics world: gravity, velocity, contacts; its object's transform is written after every
// step. A kinematic body is moved by its object's transform only, pushes dynamic bodies and
// reports triggers, and is not pushed itself. One collider per body: the first collider on the
// object that the world takes in (further colliders on that object follow the object as
// kinematic shapes).
//
// Data-file fields: "Mass", "Drag", "AngularDrag", "UseGravity", "IsKinematic", "FreezeRotation",
// "CollisionDetectionMode" ("Discrete", "Continuous", "ContinuousDynamic", "ContinuousSpeculative").
class Rigidbody : public Component {
public:
    float Mass() const { return mass; }
    void SetMass(float value);  // kilograms, above 0
    float Drag() const { return drag; }
    void SetDrag(float value);  // linear damping, 0..1 of the speed lost per second
    float AngularDrag() const { return angularDrag; }
    void SetAngularDrag(float value);
    bool UseGravity() const { return useGravity; }
    void SetUseGravity(bool value);
    bool IsKinematic() const { return isKinematic; }
    void SetIsKinematic(bool value);
    bool FreezeRotation() const { return freezeRotation; }
    void SetFreezeRotation(bool value);
    Engine::CollisionDetectionMode CollisionDetectionMode() const { return detectionMode; }
    void SetCollisionDetectionMode(Engine::CollisionDetectionMode value);

    // World units per second.
    Vector3 Velocity() const;
    void SetVelocity(Vector3 value);
    // Radians per second about each world axis.
    Vector3 AngularVelocity() const;
    void SetAngularVelocity(Vector3 value);
    // VelocityChange and Impulse act at once; Force and Acceleration over the next step. A
    // kinematic body ignores forces.
    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);

    void VisitFields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsDetail::WorldImpl;
    void BodySettingsChanged();  // mass, drag, gravity, rotation, detection mode
    void KindChanged();          // kinematic flag, enabled

    float mass = 1.0f;
    float drag = 0.0f;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    bool freezeRotation = false;
    Engine::CollisionDetectionMode detectionMode = Engine::CollisionDetectionMode::Discrete;
    // Kept here while no world simulates the body (and for kinematic bodies).
    Vector3 velocity;
    Vector3 angularVelocity;
    PhysicsDetail::Body* body = nullptr;  // the simulated body driven by this component
};

}  // namespace Engine
