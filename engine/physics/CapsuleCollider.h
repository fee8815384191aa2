#pragma once
#include "engine/physics/Collider.h"

namespace Engine {

// A capsule along the object's local vertical axis. `Height` is the full height, both caps
// included (at least twice the radius). The radius is scaled by the larger of the object's x and
// z scale, the height by its y scale.
// Data-file fields: "Center", "Radius", "Height", plus those of Collider.
class CapsuleCollider : public Collider {
public:
    Vector3 Center() const { return center; }
    void SetCenter(Vector3 value);
    float Radius() const { return radius; }
    void SetRadius(float value);
    float Height() const { return height; }
    void SetHeight(float value);

    ColliderShape LocalShape() const override;
    void VisitFields(FieldVisitor& v) override;

private:
    Vector3 center;
    float radius = 0.5f;
    float height = 2.0f;
};

}  // namespace Engine
