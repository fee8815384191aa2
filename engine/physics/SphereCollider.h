#pragma once
#include "engine/physics/Collider.h"

namespace Engine {

// A sphere collider. Its radius is scaled by the largest axis of the object's scale.
// Data-file fields: "Center", "Radius", plus those of Collider.
class SphereCollider : public Collider {
public:
    Vector3 Center() const { return center; }
    void SetCenter(Vector3 value);
    float Radius() const { return radius; }
    void SetRadius(float value);

    ColliderShape LocalShape() const override;
    void VisitFields(FieldVisitor& v) override;

private:
    Vector3 center;
    float radius = 0.5f;
};

}  // namespace Engine
