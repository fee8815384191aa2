#pragma once
#include "engine/physics/Collider.h"

namespace Engine {

// A box collider. Data-file fields: "Center" and "Size" (local space, before the object's scale),
// plus those of Collider.
class BoxCollider : public Collider {
public:
    Vector3 Center() const { return center; }
    void SetCenter(Vector3 value);
    Vector3 Size() const { return size; }
    void SetSize(Vector3 value);

    ColliderShape LocalShape() const override;
    void VisitFields(FieldVisitor& v) override;

private:
    Vector3 center;
    Vector3 size = Vector3::One();
};

}  // namespace Engine
