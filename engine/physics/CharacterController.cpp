#include "engine/physics/CharacterController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/physics/ControllerColliderHit.h"
#include "engine/physics/IControllerColliderHitHandler.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WorldImpl.h"

namespace Engine {

using PhysicsDetail::Body;
using PhysicsDetail::BodyKind;
using PhysicsDetail::FromBt;
using PhysicsDetail::ToBt;

void CharacterController::SetCenter(Vector3 value) {
    center = value;
    ShapeChanged();
}

void CharacterController::SetRadius(float value) {
    radius = value;
    ShapeChanged();
}

void CharacterController::SetHeight(float value) {
    height = value;
    ShapeChanged();
}

ColliderShape CharacterController::LocalShape() const {
    ColliderShape s;
    s.kind = ColliderShapeKind::Capsule;
    s.center = center;
    s.radius = radius;
    s.height = height;
    s.upright = true;
    return s;
}

void CharacterController::VisitFields(FieldVisitor& v) {
    Collider::VisitFields(v);
    v("Center", center);
    v("Radius", radius);
    v("Height", height);
    v("SkinWidth", skinWidth);
    v("StepOffset", stepOffset);
    v("SlopeLimit", slopeLimit);
    v("MinMoveDistance", minMoveDistance);
}

CollisionFlags CharacterController::Move(Vector3 displacement) {
    if (!IsActiveAndEnabled() || Host().IsTemplate()) return CollisionFlags::None;
    const float dt = GetRuntime().GetTime().DeltaTime();
    if (displacement.Magnitude() < minMoveDistance) {
        velocity = Vector3::Zero();
        return lastFlags = CollisionFlags::None;
    }
    PhysicsWorld* world = GetRuntime().GetSystem<PhysicsWorld>();
    int hitCount = 0;
    const Vector3 start = Host().Position();
    if (world)
        lastFlags = world->Impl().MoveCharacter(*this, displacement, hits, hitCount);
    else {
        Host().SetPosition(start + displacement);
        lastFlags = CollisionFlags::None;
    }
    const Vector3 moved = Host().Position() - start;
    velocity = dt > 0 ? moved / dt : Vector3::Zero();
    const CollisionFlags flags = lastFlags;
    DeliverHits(hitCount);
    return flags;
}

void CharacterController::DeliverHits(int count) {
    if (count == 0) return;
    // Copy out first: a handler may move this controller again, which refills `hits`.
    std::array<HitRecord, MaxHitsPerMove> touched;
    std::array<Ref<Collider>, MaxHitsPerMove> refs;
    for (int i = 0; i < count; ++i) {
        touched[static_cast<size_t>(i)] = hits[static_cast<size_t>(i)];
        refs[static_cast<size_t>(i)] = Ref<Collider>(hits[static_cast<size_t>(i)].collider);
    }
    Ref<CharacterController> self(this);
    for (int i = 0; i < count; ++i) {
        Collider* other = refs[static_cast<size_t>(i)].Get();
        if (!other || !self) continue;
        const HitRecord& h = touched[static_cast<size_t>(i)];
        ControllerColliderHit hit;
        hit.controller = this;
        hit.collider = other;
        hit.rigidbody = other->AttachedRigidbody();
        hit.sceneObject = &other->Host();
        hit.point = h.point;
        hit.normal = h.normal;
        hit.moveDirection = h.moveDirection;
        hit.moveLength = h.moveLength;
        SceneObject& host = Host();
        for (size_t c = 0; c < host.ComponentCount(); ++c) {
            IControllerColliderHitHandler* handler = HandlerAt(c);
            // Most movers carry no handler at all: nothing left to look at.
            if (handlerCount == 0) break;
            Component* component = host.ComponentAt(c);
            if (!handler || !component || component->IsDestroyed()) continue;
            GetRuntime().Guard(*component, "OnControllerColliderHit", [&] { handler->OnControllerColliderHit(hit); });
        }
    }
}

IControllerColliderHitHandler* CharacterController::HandlerAt(size_t index) {
    SceneObject& host = Host();
    if (!handlersBuilt || handlersVersion != host.ComponentsVersion()) {
        handlers.resize(host.ComponentCount());
        handlerCount = 0;
        for (size_t c = 0; c < handlers.size(); ++c) {
            handlers[c] = dynamic_cast<IControllerColliderHitHandler*>(host.ComponentAt(c));
            if (handlers[c]) ++handlerCount;
        }
        handlersVersion = host.ComponentsVersion();
        handlersBuilt = true;
    }
    return index < handlers.size() ? handlers[index] : nullptr;
}

THICKET_COMPONENT(CharacterController)

// ---------------------------------------------------------------------------------------------
// The mover's sweeps

namespace PhysicsDetail {

namespace {

// The closest surface the swept capsule would cross, ignoring surfaces it leaves or glides along.
struct MoverSweep : btCollisionWorld::ClosestConvexResultCallback {
    MoverSweep(const WorldImpl& w, const Body& s, const btVector3& from, const btVector3& to)
        : ClosestConvexResultCallback(from, to), world(w), self(s), motion(to - from) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const Body* other = BodyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return other && other->inWorld && world.MoverMeets(self, *other);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        const btVector3 n = normalInWorldSpace
                                ? r.m_hitNormalLocal
                                : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Surfaces it only glides along (within about 0.1 degree) do not stop it.
        if (n.dot(motion) >= -2e-3f * motion.length()) return 1;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }
    const WorldImpl& world;
    const Body& self;
    btVector3 motion;
};

// The deepest overlap of the capsule with something that does not move by itself.
struct MoverOverlap : btCollisionWorld::ContactResultCallback {
    MoverOverlap(const WorldImpl& w, const Body& s) : world(w), self(s) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const Body* other = BodyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return other && other->inWorld && other->kind != BodyKind::Dynamic && world.MoverMeets(self, *other);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        const float d = cp.getDistance();
        if (d >= depth) return 0;
        depth = d;
        // The normal points from the second object toward the first.
        push = w0->getCollisionObject() == self.object.get() ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        return 0;
    }
    const WorldImpl& world;
    const Body& self;
    float depth = -1e-4f;
    btVector3 push{0, 0, 0};
};

}  // namespace

bool WorldImpl::Sweep(Body& self, const btConvexShape& shape, const btVector3& from, const btVector3& to,
                      SweepHit& hit) {
    if ((to - from).length2() < 1e-12f) return false;
    MoverSweep cb(*this, self, from, to);
    const btTransform a(btQuaternion::getIdentity(), from), b(btQuaternion::getIdentity(), to);
    dynamics.convexSweepTest(&shape, a, b, cb, 0);
    if (!cb.hasHit()) return false;
    hit.fraction = cb.m_closestHitFraction;
    hit.point = cb.m_hitPointWorld;
    hit.normal = cb.m_hitNormalWorld.length2() > 0 ? cb.m_hitNormalWorld.normalized() : btVector3(0, 1, 0);
    hit.body = BodyOf(cb.m_hitCollisionObject);
    return hit.body != nullptr;
}

btVector3 WorldImpl::Depenetrate(Body& self, btVector3 position) {
    btRigidBody& o = *self.object;
    for (int i = 0; i < 4; ++i) {
        o.getWorldTransform().setOrigin(position);
        MoverOverlap cb(*this, self);
        dynamics.contactTest(&o, cb);
        if (cb.depth >= -1e-4f) break;
        position += cb.push * (-cb.depth);
    }
    return position;
}

CollisionFlags WorldImpl::MoveCharacter(
    CharacterController& mover, Vector3 displacement,
    std::array<CharacterController::HitRecord, CharacterController::MaxHitsPerMove>& hits, int& hitCount) {
    EnsureSynced();
    hitCount = 0;
    SceneObject& host = mover.Host();
    Body* self = mover.body;
    if (!self || !self->inWorld) {
        host.SetPosition(host.Position() + displacement);
        return CollisionFlags::None;
    }
    const btConvexShape& shape = static_cast<const btConvexShape&>(*self->btShape);
    const Vector3 hostStart = host.Position();
    const btTransform startPose = BodyTransform(*self, hostStart, host.Rotation());
    const btVector3 start = startPose.getOrigin();
    const float skin = mover.SkinWidth();
    const float walkable = std::cos(mover.SlopeLimit() * Mathf::Deg2Rad);
    CollisionFlags flags = CollisionFlags::None;

    auto record = [&](const SweepHit& h, const btVector3& dir, float length) {
        const float ny = h.normal.y();
        if (ny >= walkable)
            flags |= CollisionFlags::Below;
        else if (ny <= -0.5f)
            flags |= CollisionFlags::Above;
        else
            flags |= CollisionFlags::Sides;
        Collider* other = h.body->collider;
        for (int i = 0; i < hitCount; ++i)
            if (hits[static_cast<size_t>(i)].collider == other) return;
        if (hitCount >= CharacterController::MaxHitsPerMove) return;
        auto& r = hits[static_cast<size_t>(hitCount++)];
        r.collider = other;
        r.point = FromBt(h.point);
        r.normal = FromBt(h.normal);
        r.moveDirection = FromBt(dir);
        r.moveLength = length;
    };

    // Collide and slide: move, stop short of what is met, go on along its surface; a second
    // surface leaves only the crease between the two, a third stops the move.
    auto slide = [&](btVector3& pos, btVector3 motion) {
        const btVector3 intended = motion;
        btVector3 planes[3];
        int planeCount = 0;
        for (int iteration = 0; iteration < 4; ++iteration) {
            const float length = motion.length();
            if (length < 1e-6f) return;
            const btVector3 dir = motion / length;
            SweepHit h;
            if (!Sweep(*self, shape, pos, pos + dir * (length + skin), h)) {
                pos += motion;
                return;
            }
            const float travel = std::clamp(h.fraction * (length + skin) - skin, 0.0f, length);
            pos += dir * travel;
            record(h, dir, length);
            const btVector3 rest = dir * (length - travel);
            btVector3 next = rest - h.normal * rest.dot(h.normal);
            if (planeCount < 3) planes[planeCount++] = h.normal;
            for (int p = 0; p + 1 < planeCount; ++p) {
                if (next.dot(planes[p]) < -1e-6f) {
                    const btVector3 crease = planes[p].cross(h.normal);
                    const float c2 = crease.length2();
                    next = c2 > 1e-8f ? crease * (rest.dot(crease) / c2) : btVector3(0, 0, 0);
                    break;
                }
            }
            if (planeCount >= 3 || next.dot(intended) <= 0) return;
            motion = next;
        }
    };

    btVector3 pos = Depenetrate(*self, start);
    const btVector3 horizontal(displacement.x, 0, displacement.z);
    float climbed = 0;
    if (mover.StepOffset() > 0 && horizontal.length2() > 1e-12f) {
        // Step up first, so ledges no higher than the step are passed over; the last pass puts
        // the capsule back down.
        const btVector3 up(0, mover.StepOffset(), 0);
        SweepHit h;
        if (Sweep(*self, shape, pos, pos + up + btVector3(0, skin, 0), h))
            climbed = std::clamp(h.fraction * (mover.StepOffset() + skin) - skin, 0.0f, mover.StepOffset());
        else
            climbed = mover.StepOffset();
        pos.setY(pos.y() + climbed);
    }
    slide(pos, horizontal);
    const float vertical = displacement.y - climbed;
    if (std::fabs(vertical) > 1e-7f) slide(pos, btVector3(0, vertical, 0));

    const Vector3 moved = FromBt(pos - start);
    host.SetPosition(hostStart + moved);
    self->position = host.Position();
    self->rotation = host.Rotation();
    self->object->setWorldTransform(BodyTransform(*self, self->position, self->rotation));
    dynamics.updateSingleAabb(self->object.get());
    return flags;
}

}  // namespace PhysicsDetail

}  // namespace Engine
