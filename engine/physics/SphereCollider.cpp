/*
 * Holds a sphere's centre and radius and hands them out, unscaled, as a ColliderShape. Each setter
 * stores its value before calling ShapeChanged, so LocalShape already gives the new numbers by
 * then.
 */
#include "engine/physics/SphereCollider.h"

namespace Engine {

void SphereCollider::SetCenter(Vector3 value) {
    center = value;
    ShapeChanged();
}

void SphereCollider::SetRadius(float value) {
    radius = value;
    ShapeChanged();
}

ColliderShape SphereCollider::LocalShape() const {
    ColliderShape s;
    s.kind = ColliderShapeKind::Sphere;
    s.center = center;
    s.radius = radius;
    return s;
}

void SphereCollider::VisitFields(FieldVisitor& v) {
    Collider::VisitFields(v);
    v("Center", center);
    v("Radius", radius);
}

THICKET_COMPONENT(SphereCollider)

}  // namespace Engine
