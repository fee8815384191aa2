/*
 * Holds a box's centre and size, calls ShapeChanged once a setter has stored its value, and passes
 * both on unscaled, as a shape and as named fields.
 */
#include "engine/physics/BoxCollider.h"

namespace Engine {

void BoxCollider::SetCenter(Vector3 value) {
    center = value;
    ShapeChanged();
}

void BoxCollider::SetSize(Vector3 value) {
    size = value;
    ShapeChanged();
}

ColliderShape BoxCollider::LocalShape() const {
    ColliderShape s;
    s.kind = ColliderShapeKind::Box;
    s.center = center;
    s.size = size;
    return s;
}

void BoxCollider::VisitFields(FieldVisitor& v) {
    Collider::VisitFields(v);
    v("Center", center);
    v("Size", size);
}

THICKET_COMPONENT(BoxCollider)

}  // namespace Engine
