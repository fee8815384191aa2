/*
 * Holds a capsule's centre, radius and full height, and calls ShapeChanged once a setter has
 * stored its value. The numbers are passed on as they were set: nothing here holds the height to
 * twice the radius.
 */
#include "engine/physics/CapsuleCollider.h"

namespace Engine {

void CapsuleCollider::SetCenter(Vector3 value) {
    center = value;
    ShapeChanged();
}

void CapsuleCollider::SetRadius(float value) {
    radius = value;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float value) {
    height = value;
    ShapeChanged();
}

ColliderShape CapsuleCollider::LocalShape() const {
    ColliderShape s;
    s.kind = ColliderShapeKind::Capsule;
    s.center = center;
    s.radius = radius;
    s.height = height;
    return s;
}

void CapsuleCollider::VisitFields(FieldVisitor& v) {
    Collider::VisitFields(v);
    v("Center", center);
    v("Radius", radius);
    v("Height", height);
}

THICKET_COMPONENT(CapsuleCollider)

}  // namespace Engine
