#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/physics/Bounds.h"
#include "engine/physics/ColliderShape.h"
#include "engine/physics/PhysicsMaterial.h"

namespace Engine {

class Rigidbody;
namespace PhysicsDetail {
struct Body;
class WorldImpl;
}  // namespace PhysicsDetail

// Base of the box, sphere and capsule colliders and of the character mover. A collider takes part
// in physics while it is enabled and its object is active, once a PhysicsWorld has been added to
// the runtime; without one it just keeps its settings.
//
// A collider is static unless its object carries a Rigidbody (dynamic or kinematic) or it is a
// CharacterController. Static colliders may be moved through their object's transform; the world
// picks the change up at its next step or query. A trigger collider does not block anything; it
// reports colliders entering and leaving it through OnTriggerEnter/OnTriggerExit on the components
// of both objects.
//
// Data-file fields: "IsTrigger" (bool), "Material" (resource path of a PhysicsMaterial, or null).
class Collider : public Component {
public:
    bool IsTrigger() const { return isTrigger; }
    void SetIsTrigger(bool value);

    // Null: the default material (no bounce, friction 0.6).
    const std::shared_ptr<PhysicsMaterial>& Material() const { return material; }
    void SetMaterial(std::shared_ptr<PhysicsMaterial> value);

    // The world-space box around the collider, from its shape and its object's transform now.
    Engine::Bounds Bounds() const;
    // The Rigidbody on the same object, or null.
    Rigidbody* AttachedRigidbody() const;

    // The shape in the object's local space.
    virtual ColliderShape LocalShape() const = 0;

    void VisitFields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    // Derived types call this when a shape field changes at run time.
    void ShapeChanged();

private:
    friend class PhysicsWorld;
    friend class PhysicsDetail::WorldImpl;

    bool isTrigger = false;
    std::shared_ptr<PhysicsMaterial> material;
    PhysicsDetail::Body* body = nullptr;  // the world's body for it: simulated, or parked while disabled
    bool queued = false;                  // waiting for the world to take it in
};

}  // namespace Engine
