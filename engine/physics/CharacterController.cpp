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
    // Most movers carry no handler at all: then nothing is heard and nothing need be gathered.
    HandlerAt(0);
    if (handlerCount == 0) return;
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

// Sorts a surface met into the move's flags and keeps its collider, once per move.
void RecordHit(const SweepHit& h, const btVector3& dir, float length, float walkable,
               std::array<CharacterController::HitRecord, CharacterController::MaxHitsPerMove>& hits, int& hitCount,
               CollisionFlags& flags) {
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
}

// Collide and slide: move, stop short of what is met (by `skin`), go on along its surface; a
// second surface leaves only the crease between the two, a third stops the move. `sweep(from,
// to, hit)` finds the first surface met on the way, `record(hit, direction, length)` keeps it.
template <class SweepFn, class RecordFn>
void Slide(btVector3& pos, btVector3 motion, float skin, SweepFn&& sweep, RecordFn&& record) {
    const btVector3 intended = motion;
    btVector3 planes[3];
    int planeCount = 0;
    for (int iteration = 0; iteration < 4; ++iteration) {
        const float length = motion.length();
        if (length < 1e-6f) return;
        const btVector3 dir = motion / length;
        SweepHit h;
        if (!sweep(pos, pos + dir * (length + skin), h)) {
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
}


// ---- The level move over flat ground, in the ground plane ----

using FlatShape = WorldImpl::FlatShape;
constexpr float Unreached = 1e30f;

// A point of the ground plane in the frame of a shape's core.
struct Local {
    float u = 0, v = 0;
};

Local ToLocal(const FlatShape& s, float x, float z) {
    const float dx = x - s.x, dz = z - s.z;
    return {dx * s.ux + dz * s.uz, dx * s.vx + dz * s.vz};
}

// How far (x, z) is from the core of `s`, and the core's closest point.
float CoreDistance(const FlatShape& s, float x, float z, float& qx, float& qz) {
    const Local l = ToLocal(s, x, z);
    const float u = std::clamp(l.u, -s.halfU, s.halfU), v = std::clamp(l.v, -s.halfV, s.halfV);
    qx = s.x + s.ux * u + s.vx * v;
    qz = s.z + s.uz * u + s.vz * v;
    return std::hypot(l.u - u, l.v - v);
}

// Where a ray from `o` along the unit `d` enters the box |u| <= a, |v| <= b (0 when it starts in it).
float EnterBox(Local o, Local d, float a, float b) {
    float t0 = -Unreached, t1 = Unreached;
    auto slab = [&](float origin, float direction, float half) {
        if (std::fabs(direction) < 1e-12f) return origin >= -half && origin <= half;
        float ta = (-half - origin) / direction, tb = (half - origin) / direction;
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        return t0 <= t1;
    };
    if (!slab(o.u, d.u, a) || !slab(o.v, d.v, b) || t1 < 0) return Unreached;
    return std::max(t0, 0.0f);
}

// Where a ray from `o` along the unit `d` enters the disc of radius `r` around `c`.
float EnterDisc(Local o, Local d, float cu, float cv, float r) {
    const float mu = o.u - cu, mv = o.v - cv;
    const float b = mu * d.u + mv * d.v;
    const float c = mu * mu + mv * mv - r * r;
    if (c > 0 && b > 0) return Unreached;
    const float disc = b * b - c;
    if (disc < 0) return Unreached;
    return std::max(-b - std::sqrt(disc), 0.0f);
}

// Where a disc of radius `r` at (x, z) moving along the unit (dx, dz) first touches `s`: the
// ray's entry into the core grown by both radii, the union of two crossed boxes and four discs.
float EnterShape(const FlatShape& s, float r, float x, float z, float dx, float dz) {
    const Local o = ToLocal(s, x, z);
    const Local d{dx * s.ux + dz * s.uz, dx * s.vx + dz * s.vz};
    const float e = s.round + r;
    float t = std::min(EnterBox(o, d, s.halfU + e, s.halfV), EnterBox(o, d, s.halfU, s.halfV + e));
    for (const float cu : {-s.halfU, s.halfU})
        for (const float cv : {-s.halfV, s.halfV}) t = std::min(t, EnterDisc(o, d, cu, cv, e));
    return t;
}

// Calls `fn(body)` for every body whose broadphase box overlaps [lo, hi].
template <class Fn>
struct LeafVisitor : btDbvt::ICollide {
    using btDbvt::ICollide::Process;
    explicit LeafVisitor(Fn& f) : fn(f) {}
    void Process(const btDbvtNode* leaf) override {
        const auto* proxy = static_cast<const btBroadphaseProxy*>(leaf->data);
        if (Body* body = BodyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject))) fn(*body);
    }
    Fn& fn;
};

}  // namespace

// Offers `fn(body)` every body the broadphase would find in `volume` (those whose node's box
// meets it), until `fn` returns false: the static colliders from the footprint grid, the
// moving bodies from Bullet's tree of moving boxes (small: what moved lately), and those
// moving bodies that Bullet has put among its resting boxes, listed after each of its passes.
template <class Fn>
void WorldImpl::GatherNear(const Body& self, const btDbvtVolume& volume, Fn&& fn) {
    auto nodeMeets = [&](const Body& b) {
        const auto* proxy = static_cast<const btDbvtProxy*>(b.object->getBroadphaseHandle());
        return proxy && proxy->leaf && Intersect(proxy->leaf->volume, volume);
    };
    bool going = true;
    RefreshStaticFootprints();
    const btVector3 lo = volume.Mins(), hi = volume.Maxs();
    staticFootprints.Visit(lo.x(), lo.z(), hi.x(), hi.z(), [&](Body& b) {
        if (going && b.inWorld && b.kind == BodyKind::Static && &b != &self && nodeMeets(b)) going = fn(b);
    });
    if (!going) return;
    if (movingVersion != bodiesVersion) {
        movingBodies.clear();
        for (const auto& b : bodies)
            if (b->kind != BodyKind::Static) movingBodies.push_back(b.get());
        movingVersion = bodiesVersion;
        restingPid = -1;
    }
    // Of the tree's leaves only those of moving bodies in the world count (the others are the
    // static colliders, offered above, and parked bodies, which meet nothing). While those are
    // few (a crowd is left to the tree) and at most one of them is near, it is found in the
    // list of moving bodies, without walking the tree (mostly parked bodies' leaves). More
    // near, and the walk offers them in its own order, which decides between two surfaces met
    // at once.
    constexpr size_t MovingListMost = 32;
    Body* near = nullptr;
    int nearCount = movingBodies.size() <= MovingListMost ? 0 : 2;
    for (size_t i = 0; nearCount < 2 && i < movingBodies.size(); ++i) {
        Body* b = movingBodies[i];
        const auto* proxy = static_cast<const btDbvtProxy*>(b->object->getBroadphaseHandle());
        if (proxy && proxy->stage != btDbvtBroadphase::STAGECOUNT && proxy->leaf &&
            Intersect(proxy->leaf->volume, volume)) {
            near = b;
            ++nearCount;
        }
    }
    if (nearCount == 1) {
        going = fn(*near);
    } else if (nearCount > 1) {
        auto moving = [&](Body& b) {
            if (going && b.kind != BodyKind::Static) going = fn(b);
        };
        LeafVisitor<decltype(moving)> visitor(moving);
        const btDbvt& recent = broadphase.m_sets[0];
        if (recent.m_root) recent.collideTVNoStackAlloc(recent.m_root, volume, flatStack, visitor);
    }
    if (restingPid != broadphase.m_pid) {
        // Bodies go among the resting boxes only in the broadphase's pass of a step.
        restingMoving.clear();
        for (Body* b : movingBodies) {
            const auto* proxy = static_cast<const btDbvtProxy*>(b->object->getBroadphaseHandle());
            if (proxy && proxy->stage == btDbvtBroadphase::STAGECOUNT) restingMoving.push_back(b);
        }
        restingPid = broadphase.m_pid;
    }
    for (Body* b : restingMoving) {
        if (!going) return;
        const auto* proxy = static_cast<const btDbvtProxy*>(b->object->getBroadphaseHandle());
        // One moved since is found among the moving boxes above.
        if (proxy && proxy->stage == btDbvtBroadphase::STAGECOUNT && nodeMeets(*b)) going = fn(*b);
    }
}

// The static colliders a mover can stop at (not triggers), by the boxes of their broadphase
// nodes: a node's box never grows while its collider stays where it is.
void WorldImpl::RefreshStaticFootprints() {
    if (footprintsVersion == staticsVersion) return;
    staticFootprints.Begin();
    for (const auto& b : bodies) {
        if (b->kind != BodyKind::Static || b->trigger) continue;
        const auto* proxy = static_cast<const btDbvtProxy*>(b->object->getBroadphaseHandle());
        if (!proxy || !proxy->leaf) continue;
        const btVector3 lo = proxy->leaf->volume.Mins(), hi = proxy->leaf->volume.Maxs();
        staticFootprints.Add(b.get(), lo.x(), lo.z(), hi.x(), hi.z());
    }
    staticFootprints.Finish();
    footprintsVersion = staticsVersion;
}

bool WorldImpl::Sweep(Body& self, const btConvexShape& shape, const btVector3& from, const btVector3& to,
                      SweepHit& hit) {
    if ((to - from).length2() < 1e-12f) return false;
    MoverSweep cb(*this, self, from, to);
    const btTransform a(btQuaternion::getIdentity(), from), b(btQuaternion::getIdentity(), to);
    // Bullet's result to the bit, with the static colliders found through the casts' trees
    // instead of its walk of every broadphase box on the way; a mover never stops at a trigger.
    ConvexSweepTest(shape, a, b, cb, false, 0);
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

// A level move of an upright capsule over flat ground: the general move would climb the step,
// slide, and come down on the ground; met only by upright sides (boxes turned about the
// vertical, upright capsules, spheres at the capsule's height) that stand over its whole core
// before and after the climb, it slides exactly as in the ground plane, and comes down on the
// flat top under it. Whatever else is near (a step, a slope, a round or low thing, a ceiling,
// an overlap, the edge of a floor) leaves the move to the sweeps.
bool WorldImpl::MoveOnFlatGround(CharacterController& mover, Body& self, btVector3 start, Vector3 displacement,
                                 std::array<CharacterController::HitRecord, CharacterController::MaxHitsPerMove>& hits,
                                 int& hitCount, CollisionFlags& flags, btVector3& end) {
    const float step = mover.StepOffset(), skin = mover.SkinWidth();
    const float length = std::hypot(displacement.x, displacement.z);
    if (displacement.y != 0 || !(step > 0) || !(length > 1e-5f)) return false;
    const float walkable = std::cos(mover.SlopeLimit() * Mathf::Deg2Rad);
    if (!(walkable < 0.999f)) return false;  // a flat top must count as ground beyond doubt
    if (self.btShape->getShapeType() != CAPSULE_SHAPE_PROXYTYPE) return false;
    const auto& capsule = static_cast<const btCapsuleShape&>(*self.btShape);
    if (capsule.getUpAxis() != 1) return false;
    const float r = capsule.getRadius(), half = capsule.getHalfHeight();
    const float coreLow = start.y() - half, coreHigh = start.y() + half;  // before the climb
    const float bottom = coreLow - r, top = coreHigh + r;
    constexpr float Eps = 1e-3f;

    // Everything the move could reach: the climb, a slide of at most `length`, the way down.
    const float reach = length + r + skin + 0.05f;
    const btVector3 lo(start.x() - reach, bottom - skin - 0.05f, start.z() - reach);
    const btVector3 hi(start.x() + reach, top + step + skin + 0.05f, start.z() + reach);
    flatWalls.clear();
    flatFloors.clear();
    bool plain = true;
    auto sort = [&](Body& other) {
        if (!plain || !other.inWorld) return;
        // What the mover passes through is as if not there; whether it does is asked only of
        // what is in reach or would leave the move to the sweeps.
        auto unmet = [&] { return !MoverMeets(self, other); };
        const btTransform& t = other.object->getWorldTransform();
        const btMatrix3x3& basis = t.getBasis();
        FlatShape f;
        f.body = &other;
        f.x = t.getOrigin().x();
        f.z = t.getOrigin().z();
        f.ux = basis[0][0];
        f.uz = basis[2][0];
        f.vx = basis[0][2];
        f.vz = basis[2][2];
        const float y = t.getOrigin().y();
        float low = 0, high = 0;  // its whole height
        bool box = false;
        switch (other.btShape->getShapeType()) {
            case BOX_SHAPE_PROXYTYPE: {
                const auto& b = static_cast<const btBoxShape&>(*other.btShape);
                const btVector3 full = b.getHalfExtentsWithMargin(), core = b.getHalfExtentsWithoutMargin();
                f.halfU = core.x();
                f.halfV = core.z();
                f.round = b.getMargin();
                low = y - full.y();
                high = y + full.y();
                f.low = low + f.round;
                f.high = high - f.round;
                box = true;
                break;
            }
            case SPHERE_SHAPE_PROXYTYPE: {
                f.round = static_cast<const btSphereShape&>(*other.btShape).getRadius();
                low = y - f.round;
                high = y + f.round;
                f.low = f.high = y;
                break;
            }
            case CAPSULE_SHAPE_PROXYTYPE: {
                const auto& c = static_cast<const btCapsuleShape&>(*other.btShape);
                if (c.getUpAxis() != 1) {
                    plain = unmet();
                    return;
                }
                f.round = c.getRadius();
                f.low = y - c.getHalfHeight();
                f.high = y + c.getHalfHeight();
                low = f.low - f.round;
                high = f.high + f.round;
                break;
            }
            default: plain = unmet(); return;
        }
        // Upright: turned about the vertical only.
        if (std::fabs(basis[0][1]) > 1e-5f || std::fabs(basis[2][1]) > 1e-5f || std::fabs(basis[1][0]) > 1e-5f ||
            std::fabs(basis[1][2]) > 1e-5f) {
            plain = unmet();
            return;
        }
        if (low >= top + step + skin + Eps || high <= bottom - skin - Eps) return;  // out of reach
        float px = 0, pz = 0;
        if (CoreDistance(f, start.x(), start.z(), px, pz) - f.round > length + r + skin + Eps) return;
        if (unmet()) return;
        if (box && high <= bottom + 1e-4f) {
            // A floor; one whose top is at the very end of the way down is left to the sweeps.
            if (high < bottom - skin + Eps) {
                plain = false;
                return;
            }
            f.top = high;
            flatFloors.push_back(f);
            return;
        }
        if (f.low <= coreHigh - Eps && f.high >= coreLow + step + Eps) {
            flatWalls.push_back(f);
            return;
        }
        plain = false;
    };
    GatherNear(self, btDbvtVolume::FromMM(lo, hi), [&](Body& other) {
        sort(other);
        return plain;
    });
    if (!plain) return false;

    // An overlap is the sweeps' to push out of.
    float qx = 0, qz = 0;
    for (const FlatShape& w : flatWalls)
        if (CoreDistance(w, start.x(), start.z(), qx, qz) - (w.round + r) < -1e-4f) return false;

    auto record = [&](const SweepHit& h, const btVector3& dir, float len) {
        RecordHit(h, dir, len, walkable, hits, hitCount, flags);
    };
    auto sweep = [&](const btVector3& from, const btVector3& to, SweepHit& h) {
        const float dx = to.x() - from.x(), dz = to.z() - from.z();
        const float len = std::hypot(dx, dz);
        if (len < 1e-6f) return false;
        const float ux = dx / len, uz = dz / len;
        float best = Unreached;
        for (const FlatShape& w : flatWalls) {
            const float t = EnterShape(w, r, from.x(), from.z(), ux, uz);
            if (t > len || t >= best) continue;
            float px = 0, pz = 0;
            const float cx = from.x() + ux * t, cz = from.z() + uz * t;
            const float d = CoreDistance(w, cx, cz, px, pz);
            if (d < 1e-9f) continue;
            const float nx = (cx - px) / d, nz = (cz - pz) / d;
            // Surfaces it only glides along do not stop it (as in the sweeps).
            if (nx * ux + nz * uz >= -2e-3f) continue;
            best = t;
            h.fraction = t / len;
            h.normal = btVector3(nx, 0, nz);
            h.point = btVector3(px + nx * w.round, std::clamp(from.y(), w.low, w.high), pz + nz * w.round);
            h.body = w.body;
        }
        return best < Unreached;
    };

    btVector3 pos = start;
    pos.setY(pos.y() + step);  // nothing overhead within reach: the whole climb
    Slide(pos, btVector3(displacement.x, 0, displacement.z), skin, sweep, record);

    // Down onto the highest flat top under the capsule's lowest point, if within the way down.
    const FlatShape* under = nullptr;
    for (const FlatShape& f : flatFloors) {
        const Local l = ToLocal(f, pos.x(), pos.z());
        if (std::fabs(l.u) > f.halfU || std::fabs(l.v) > f.halfV) {
            if (CoreDistance(f, pos.x(), pos.z(), qx, qz) <= r + f.round + Eps) return false;  // on its edge
            continue;
        }
        if (under && std::fabs(f.top - under->top) < Eps) return false;  // two at one height: either may be met
        if (!under || f.top > under->top) under = &f;
    }
    const btVector3 down(0, -1, 0);
    if (under) {
        const float travel = std::clamp((pos.y() - half - r - under->top) - skin, 0.0f, step);
        pos += down * travel;
        SweepHit h;
        h.body = under->body;
        h.normal = btVector3(0, 1, 0);
        h.point = btVector3(pos.x(), under->top, pos.z());
        record(h, down, step);
    } else {
        pos += down * step;
    }
    end = pos;
    ++flatGroundMoves;
    return true;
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
        RecordHit(h, dir, length, walkable, hits, hitCount, flags);
    };

    btVector3 pos;
    if (flatGroundMover && MoveOnFlatGround(mover, *self, start, displacement, hits, hitCount, flags, pos)) {
        Place(mover, *self, hostStart, FromBt(pos - start));
        return flags;
    }
    hitCount = 0;
    flags = CollisionFlags::None;
    auto sweep = [&](const btVector3& from, const btVector3& to, SweepHit& h) {
        return Sweep(*self, shape, from, to, h);
    };
    pos = Depenetrate(*self, start);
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
    Slide(pos, horizontal, skin, sweep, record);
    const float vertical = displacement.y - climbed;
    if (std::fabs(vertical) > 1e-7f) Slide(pos, btVector3(0, vertical, 0), skin, sweep, record);

    Place(mover, *self, hostStart, FromBt(pos - start));
    return flags;
}

void WorldImpl::Place(CharacterController& mover, Body& self, Vector3 hostStart, Vector3 moved) {
    SceneObject& host = mover.Host();
    host.SetPosition(hostStart + moved);
    self.position = host.Position();
    self.rotation = host.Rotation();
    self.object->setWorldTransform(BodyTransform(self, self.position, self.rotation));
    RefreshMoverBox(self);
    CastBoxChanged(self);
}

// The lists that stand for the resting set: the grid of static boxes, built when the world's
// first mover moves, again after a body is freed (the grid names bodies) or when the list of
// the others grows long; and the others, found by a full look at the resting set after those
// or when the broadphase made more than one pass since, else by what came to rest in the pass.
bool WorldImpl::RefreshRestingSet() {
    constexpr int Resting = btDbvtBroadphase::STAGECOUNT;
    const int pid = broadphase.m_pid;
    const bool freed = restingFreed != freedBodies;
    if (restingKnown && !freed && pid == restingSetPid) return true;
    const bool newGrid = !restingGridBuilt || freed || restingOthers.size() > MaxRestingOthers;
    if (newGrid) {
        // The static colliders (parked ones too) by their exact boxes: a proxy's leaf among the
        // resting boxes has its exact box, and a new box puts it among the moving ones.
        if (++restingGridGeneration == 0) restingGridGeneration = 1;
        restingStatics.Begin();
        for (const auto* list : {&bodies, &parked})
            for (const auto& b : *list) {
                if (b->kind != BodyKind::Static || !b->registered) continue;
                const auto* proxy = static_cast<const btDbvtProxy*>(b->object->getBroadphaseHandle());
                if (!proxy) continue;
                restingStatics.Add(b.get(), proxy->m_aabbMin.x(), proxy->m_aabbMin.z(), proxy->m_aabbMax.x(),
                                   proxy->m_aabbMax.z());
                b->restingGridStamp = restingGridGeneration;
                b->restingLow = proxy->m_aabbMin;
                b->restingHigh = proxy->m_aabbMax;
            }
        restingStatics.Finish();
        restingGridBuilt = true;
    }
    bool known = true;
    auto note = [&](btDbvtProxy* p) {
        Body* b = BodyOf(static_cast<const btCollisionObject*>(p->m_clientObject));
        if (!b) {
            known = false;
            return;
        }
        if (InRestingGrid(*b, *p) || b->restingListStamp == restingListGeneration) return;
        b->restingListStamp = restingListGeneration;
        restingOthers.push_back(p);
    };
    if (newGrid || !restingKnown || pid != restingSetPid + 1) {
        if (++restingListGeneration == 0) restingListGeneration = 1;
        restingOthers.clear();
        for (btDbvtProxy* p = broadphase.m_stageRoots[Resting]; p && known; p = p->links[1]) note(p);
    } else {
        // A proxy put among the moving boxes rests again only after two passes: what came to
        // rest in this one was among the moving boxes at the last look.
        for (btDbvtProxy* p : recentProxies)
            if (p->stage == Resting) note(p);
    }
    recentProxies.clear();
    for (int stage = 0; stage < Resting; ++stage)
        for (btDbvtProxy* p = broadphase.m_stageRoots[stage]; p; p = p->links[1]) recentProxies.push_back(p);
    restingSetPid = pid;
    restingFreed = freedBodies;
    restingKnown = known;
    return known;
}

bool WorldImpl::SeekRestingPairs(btDbvtProxy& proxy) {
    constexpr int Resting = btDbvtBroadphase::STAGECOUNT;
    if (!restingSearch || !RefreshRestingSet()) return false;
    btOverlappingPairCache& cache = *broadphase.m_paircache;
    const btDbvtVolume& volume = proxy.leaf->volume;
    int met = 0, fresh = 0;
    btDbvtProxy* first = nullptr;
    auto meet = [&](btDbvtProxy& other) {
        ++met;
        if (fresh < 2 && cache.needsBroadphaseCollision(&other, &proxy) && !cache.findPair(&other, &proxy)) {
            first = &other;
            ++fresh;
        }
    };
    const btVector3 lo = volume.Mins(), hi = volume.Maxs();
    restingStatics.Visit(lo.x(), lo.z(), hi.x(), hi.z(), [&](Body& b) {
        auto& other = *static_cast<btDbvtProxy*>(b.object->getBroadphaseHandle());
        if (other.stage == Resting && InRestingGrid(b, other) && Intersect(other.leaf->volume, volume)) meet(other);
    });
    for (btDbvtProxy* p : restingOthers) {
        if (p->stage != Resting || !Intersect(p->leaf->volume, volume)) continue;
        // One whose box went back to the one in the grid is found there.
        if (!InRestingGrid(*BodyOf(static_cast<const btCollisionObject*>(p->m_clientObject)), *p)) meet(*p);
    }
    if (fresh > 1) {
        ++restingWalks;
        return false;
    }
    broadphase.m_newpairs += met;
    if (first) cache.addOverlappingPair(first, &proxy);
    ++restingSearches;
    return true;
}

// Bullet's box refresh of one object (btCollisionWorld::updateSingleAabb and the broadphase's
// setAabb), step for step, so that trees, stages, counters and pairs end exactly as its own.
void WorldImpl::RefreshMoverBox(Body& self) {
    btRigidBody& o = *self.object;
    auto* proxy = static_cast<btDbvtProxy*>(o.getBroadphaseHandle());
    if (!proxy || !o.isStaticObject()) {
        dynamics.updateSingleAabb(&o);
        return;
    }
    btVector3 low, high;
    o.getCollisionShape()->getAabb(o.getWorldTransform(), low, high);
    const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
    low -= threshold;
    high += threshold;
    btDbvtBroadphase& bp = broadphase;
    btDbvtVolume box = btDbvtVolume::FromMM(low, high);
    bool seek = false;
    if (proxy->stage == btDbvtBroadphase::STAGECOUNT) {
        bp.m_sets[1].remove(proxy->leaf);
        proxy->leaf = bp.m_sets[0].insert(box, proxy);
        seek = true;
    } else {
        ++bp.m_updates_call;
        if (Intersect(proxy->leaf->volume, box)) {
            const btVector3 delta = low - proxy->m_aabbMin;
            btVector3 velocity((proxy->m_aabbMax - proxy->m_aabbMin) / 2 * bp.m_prediction);
            if (delta[0] < 0) velocity[0] = -velocity[0];
            if (delta[1] < 0) velocity[1] = -velocity[1];
            if (delta[2] < 0) velocity[2] = -velocity[2];
            if (bp.m_sets[0].update(proxy->leaf, box, velocity, gDbvtMargin)) {
                ++bp.m_updates_done;
                seek = true;
            }
        } else {
            bp.m_sets[0].update(proxy->leaf, box);
            ++bp.m_updates_done;
            seek = true;
        }
    }
    proxy->m_aabbMin = low;
    proxy->m_aabbMax = high;
    JoinCurrentStage(bp, *proxy);
    if (!seek) return;
    bp.m_needcleanup = true;
    if (bp.m_deferedcollide) return;
    BroadphasePairSeeker seeker(bp);
    if (!SeekRestingPairs(*proxy)) bp.m_sets[1].collideTTpersistentStack(bp.m_sets[1].m_root, proxy->leaf, seeker);
    bp.m_sets[0].collideTTpersistentStack(bp.m_sets[0].m_root, proxy->leaf, seeker);
}

}  // namespace PhysicsDetail

}  // namespace Engine
