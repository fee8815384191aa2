#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WorldImpl.h"

namespace Engine::PhysicsDetail {

namespace {

// Contacts at most this far apart (world units) count as touching.
constexpr float TouchDistance = 0.01f;
// Queries never reach further than this, whatever distance they are given.
constexpr float MaxQueryDistance = 1.0e5f;

btScalar CombineBounce(const btCollisionObject* a, const btCollisionObject* b) {
    const Body* ba = BodyOf(a);
    const Body* bb = BodyOf(b);
    if (!ba || !bb) return a->getRestitution() * b->getRestitution();
    return PhysicsMaterial::Combine(ba->bounciness, ba->bounceCombine, bb->bounciness, bb->bounceCombine);
}

btScalar CombineFriction(const btCollisionObject* a, const btCollisionObject* b) {
    const Body* ba = BodyOf(a);
    const Body* bb = BodyOf(b);
    if (!ba || !bb) return a->getFriction() * b->getFriction();
    return PhysicsMaterial::Combine(ba->friction, ba->frictionCombine, bb->friction, bb->frictionCombine);
}

std::pair<uint64_t, uint64_t> PairKey(const Collider& a, const Collider& b) {
    const uint64_t x = a.InstanceId(), y = b.InstanceId();
    return x < y ? std::pair{x, y} : std::pair{y, x};
}

float Abs(float v) { return std::fabs(v); }

ColliderShape ScaledShape(const ColliderShape& local, Vector3 scale) {
    ColliderShape s = local;
    const Vector3 a{Abs(scale.x), Abs(scale.y), Abs(scale.z)};
    s.center = Vector3::Scale(local.center, scale);
    switch (local.kind) {
        case ColliderShapeKind::Box:
            s.size = {Abs(local.size.x) * a.x, Abs(local.size.y) * a.y, Abs(local.size.z) * a.z};
            break;
        case ColliderShapeKind::Sphere:
            s.radius = Abs(local.radius) * std::max({a.x, a.y, a.z});
            break;
        case ColliderShapeKind::Capsule:
            s.radius = Abs(local.radius) * std::max(a.x, a.z);
            s.height = std::max(Abs(local.height) * a.y, 2.0f * s.radius);
            break;
    }
    return s;
}

bool SameDimensions(const ColliderShape& a, const ColliderShape& b) {
    return a.kind == b.kind && a.size == b.size && a.radius == b.radius && a.height == b.height;
}

std::unique_ptr<btCollisionShape> MakeShape(const ColliderShape& s) {
    constexpr float Tiny = 1e-3f;
    switch (s.kind) {
        case ColliderShapeKind::Box: {
            const btVector3 half(std::max(s.size.x * 0.5f, Tiny), std::max(s.size.y * 0.5f, Tiny),
                                 std::max(s.size.z * 0.5f, Tiny));
            auto box = std::make_unique<btBoxShape>(half);
            // The margin sits inside the box; keep it well inside thin boxes.
            const float smallest = std::min({half.x(), half.y(), half.z()});
            box->setMargin(std::min(0.04f, smallest * 0.2f));
            return box;
        }
        case ColliderShapeKind::Sphere: return std::make_unique<btSphereShape>(std::max(s.radius, Tiny));
        case ColliderShapeKind::Capsule: {
            const float r = std::max(s.radius, Tiny);
            return std::make_unique<btCapsuleShape>(r, std::max(0.0f, s.height - 2.0f * r));
        }
    }
    return std::make_unique<btSphereShape>(Tiny);
}

// The radius of the largest sphere inside the shape: the swept sphere of continuous detection.
float InnerRadius(const ColliderShape& s) {
    switch (s.kind) {
        case ColliderShapeKind::Box: return 0.5f * std::min({s.size.x, s.size.y, s.size.z});
        case ColliderShapeKind::Sphere:
        case ColliderShapeKind::Capsule: return s.radius;
    }
    return s.radius;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// DynamicsWorld

void AwakeList::Note(Body& body) {
    const bool awake = body.registered && body.kind != BodyKind::Static;
    if (awake == body.awake) return;
    body.awake = awake;
    if (awake) {
        // A joining object comes last in Bullet's list too; one that was there already may not.
        if (!bodies.empty() && bodies.back()->object->getWorldArrayIndex() > body.object->getWorldArrayIndex())
            unordered = true;
        bodies.push_back(&body);
    } else {
        bodies.erase(std::find(bodies.begin(), bodies.end(), &body));
    }
}

const std::vector<Body*>& AwakeList::Ordered() {
    if (unordered) {
        // Mostly in order already.
        for (size_t i = 1; i < bodies.size(); ++i) {
            Body* b = bodies[i];
            const int at = b->object->getWorldArrayIndex();
            size_t j = i;
            for (; j > 0 && bodies[j - 1]->object->getWorldArrayIndex() > at; --j) bodies[j] = bodies[j - 1];
            bodies[j] = b;
        }
        unordered = false;
    }
    return bodies;
}

void DynamicsWorld::RefreshBox(btCollisionObject& o, btDbvtBroadphase& broadphase, const btVector3& threshold) {
    auto* proxy = static_cast<btDbvtProxy*>(o.getBroadphaseHandle());
    // A resting proxy (in the fixed set) goes back to the moving set on any refresh, which
    // also seeks its pairs: that is left to Bullet.
    if (o.isStaticOrKinematicObject() && proxy && proxy->stage != btDbvtBroadphase::STAGECOUNT) {
        // Nothing moves a parked body: once its box matched its pose, it keeps matching.
        Body* body = BodyOf(&o);
        bool unchanged = body && !body->inWorld && body->parkedBoxKept;
        if (!unchanged) {
            btVector3 low, high;
            o.getCollisionShape()->getAabb(o.getWorldTransform(), low, high);
            low -= threshold;
            high += threshold;
            unchanged = low == proxy->m_aabbMin && high == proxy->m_aabbMax;
            if (unchanged && body && !body->inWorld) body->parkedBoxKept = true;
        }
        if (unchanged) {
            // What btDbvtBroadphase::setAabb does for a box its leaf already holds: the proxy
            // joins the current stage, counted as an update call.
            JoinCurrentStage(broadphase, *proxy);
            ++broadphase.m_updates_call;
            ++skippedRefreshes;
            return;
        }
    }
    if (dynamicBoxes && proxy && !o.isStaticOrKinematicObject())
        if (Body* body = BodyOf(&o)) {
            dynamicBoxes->RefreshDynamicBox(*body);
            return;
        }
    updateSingleAabb(&o);
}

void DynamicsWorld::updateAabbs() {
    if (!skipUnchangedBoxes) {
        btDiscreteDynamicsWorld::updateAabbs();
        return;
    }
    auto& broadphase = static_cast<btDbvtBroadphase&>(*getBroadphase());
    const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
    if (awakeObjects && !m_forceUpdateAllAabbs) {
        for (Body* b : awakeObjects->Ordered())
            if (b->object->isActive()) RefreshBox(*b->object, broadphase, threshold);
        return;
    }
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        btCollisionObject* o = m_collisionObjects[i];
        if (m_forceUpdateAllAabbs || o->isActive()) RefreshBox(*o, broadphase, threshold);
    }
}

void DynamicsWorld::saveKinematicState(btScalar timeStep) {
    if (!kinematicCandidates) {
        btDiscreteDynamicsWorld::saveKinematicState(timeStep);
        return;
    }
    // What Bullet does for each kinematic object that is awake; the objects are independent,
    // so their order does not matter.
    for (Body* b : *kinematicCandidates) {
        btRigidBody& o = *b->object;
        if (o.getActivationState() != ISLAND_SLEEPING && o.isKinematicObject()) o.saveKinematicState(timeStep);
    }
}

void DynamicsWorld::calculateSimulationIslands() {
    if (Idle()) return;
    btDiscreteDynamicsWorld::calculateSimulationIslands();
}

void DynamicsWorld::solveConstraints(btContactSolverInfo& solverInfo) {
    // The islands above were last built in a step with dynamic bodies, whose ids may since
    // have gone to bodies that no longer take part: nothing reads them before they are built
    // again.
    if (Idle()) {
        ++idleSolverSteps;
        return;
    }
    btDiscreteDynamicsWorld::solveConstraints(solverInfo);
}

// ---------------------------------------------------------------------------------------------
// WorldImpl: bodies

WorldImpl::WorldImpl(Runtime& rt)
    : runtime(rt),
      dispatcher(&configuration),
      dynamics(&dispatcher, &broadphase, &solver, &configuration) {
    filter.world = this;
    dynamics.getPairCache()->setOverlapFilterCallback(&filter);
    dynamics.setGravity(btVector3(0, -9.81f, 0));
    // Static colliders change their boxes only when they move, which Sync reports one by one.
    dynamics.setForceUpdateAllAabbs(false);
    dynamics.kinematicCandidates = &movingBodies;
    dynamics.awakeObjects = &awake;
    dynamics.dynamicBoxes = this;
    // Push overlapping bodies apart by position only, never by speed: a resting body stays at
    // rest and a bounce leaves at the speed it came.
    dynamics.getSolverInfo().m_splitImpulse = 1;
    dynamics.getSolverInfo().m_splitImpulsePenetrationThreshold = 1e30f;
    gCalculateCombinedRestitutionCallback = &CombineBounce;
    gCalculateCombinedFrictionCallback = &CombineFriction;
    layerMeets.fill(0xFFFFFFFFu);
    queryObject.setCollisionShape(&queryShape);
    touching.reserve(256);
    scanned.reserve(256);
    swept.reserve(64);
    events.reserve(128);
    pending.reserve(64);
    flatWalls.reserve(64);
    flatFloors.reserve(16);
}

WorldImpl::~WorldImpl() {
    for (auto* list : {&bodies, &parked}) {
        for (auto& b : *list) {
            if (b->collider) b->collider->body = nullptr;
            if (b->rigidbody) b->rigidbody->body = nullptr;
            if (b->registered) dynamics.removeRigidBody(b->object.get());
            b->inWorld = b->registered = false;
        }
    }
    for (auto& ref : pending)
        if (Collider* c = ref.Get()) c->queued = false;
}

void WorldImpl::Enqueue(Collider& collider) {
    if ((collider.body && collider.body->inWorld) || collider.queued) return;
    collider.queued = true;
    pending.emplace_back(&collider);
    syncRequested = true;
}

void WorldImpl::MarkDirty(Body& body) {
    body.dirty = true;
    syncRequested = true;
}

void WorldImpl::Unregister(Collider& collider) {
    collider.queued = false;
    Body* body = collider.body;
    if (!body || !body->inWorld) return;
    // Pairs it was in end now; a trigger pair still owes its leave.
    std::erase_if(touching, [&](const ContactRecord& r) {
        if (r.a != body && r.b != body) return false;
        if (r.trigger) {
            Event e;
            e.kind = EventKind::TriggerExit;
            e.a = Ref<Collider>(r.a->collider);
            e.b = Ref<Collider>(r.b->collider);
            events.push_back(std::move(e));
        }
        return true;
    });
    Park(*body);
}

namespace {
// Moves a body's owner from one list to the end of another, keeping the indices right.
void MoveBetween(std::vector<std::unique_ptr<Body>>& from, std::vector<std::unique_ptr<Body>>& to, Body& body) {
    const uint32_t index = body.index;
    if (index + 1 != from.size()) {
        std::swap(from[index], from.back());
        from[index]->index = index;
    }
    body.index = static_cast<uint32_t>(to.size());
    to.push_back(std::move(from.back()));
    from.pop_back();
}
}  // namespace

// Out of the simulation, but kept. Bullet keeps the object too, inert: flagged static (so not
// integrated), in no pair (the pair filter refuses bodies out of the world), skipped by every
// query. Removing it from Bullet's world instead would free its broadphase proxy and tree nodes
// and make new ones at its return. A parked moving body also keeps its activation, so Bullet
// goes on refreshing its (unchanged) box each step and the proxy stays in the broadphase's
// moving set: a proxy left alone is moved to the resting set after two steps, and moving
// between the sets frees and makes tree nodes. That refresh is the price of a parked moving
// body, some 40 ns a step; a parked static collider sleeps and costs nothing.
void WorldImpl::Park(Body& body) {
    BodyChanged(body, body.kind == BodyKind::Static && !body.trigger);
    btRigidBody& o = *body.object;
    if (Rigidbody* rb = body.rigidbody) {
        if (body.kind == BodyKind::Dynamic) {
            rb->velocity = FromBt(o.getLinearVelocity());
            rb->angularVelocity = FromBt(o.getAngularVelocity());
        }
        rb->body = nullptr;
        body.rigidbody = nullptr;
    }
    DropPairs(body);
    body.inWorld = false;
    body.parkedBoxKept = false;
    o.setCollisionFlags((o.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT) |
                        btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    o.setLinearVelocity(btVector3(0, 0, 0));
    o.setAngularVelocity(btVector3(0, 0, 0));
    o.clearForces();
    dynamics.Reclassify(o);
    MoveBetween(bodies, parked, body);
}

// For good: the collider is going away. Only parked bodies are freed.
void WorldImpl::Free(Body& body) {
    BodyFreed();
    if (body.registered) {
        dynamics.removeRigidBody(body.object.get());
        awake.Reorder();
    }
    body.registered = false;
    awake.Note(body);
    body.collider->body = nullptr;
    const uint32_t index = body.index;
    if (index + 1 != parked.size()) {
        std::swap(parked[index], parked.back());
        parked[index]->index = index;
    }
    parked.pop_back();
}

void WorldImpl::DropPairs(Body& body) {
    if (body.registered)
        dynamics.getPairCache()->removeOverlappingPairsContainingProxy(body.object->getBroadphaseHandle(), &dispatcher);
}

namespace {
// Offers the pair cache every proxy whose broadphase box overlaps one leaf, as the broadphase
// does for a proxy that has just joined; the pair filter decides which pairs are kept.
struct PairFinder : btDbvt::ICollide {
    using btDbvt::ICollide::Process;
    explicit PairFinder(btOverlappingPairCache& c) : cache(c) {}
    void Process(const btDbvtNode* a, const btDbvtNode* b) override {
        auto* pa = static_cast<btBroadphaseProxy*>(a->data);
        auto* pb = static_cast<btBroadphaseProxy*>(b->data);
        if (pa != pb) cache.addOverlappingPair(pa, pb);
    }
    btOverlappingPairCache& cache;
};

const btDbvtNode* LeafOf(const Body& body) {
    return static_cast<const btDbvtProxy*>(body.object->getBroadphaseHandle())->leaf;
}
}  // namespace

void WorldImpl::FindPairs(Body& body) {
    if (!body.registered) return;
    PairFinder finder(*dynamics.getPairCache());
    const btDbvtNode* leaf = LeafOf(body);
    for (btDbvt& set : broadphase.m_sets)
        if (set.m_root) set.collideTTpersistentStack(set.m_root, leaf, finder);
}

void WorldImpl::FindPair(Body& a, Body& b) {
    if (!a.registered || !b.registered) return;
    if (Intersect(LeafOf(a)->volume, LeafOf(b)->volume))
        dynamics.getPairCache()->addOverlappingPair(a.object->getBroadphaseHandle(), b.object->getBroadphaseHandle());
}

void WorldImpl::ColliderDestroyed(Collider& collider) {
    // Its disabling parked its body; one still in the world leaves it here.
    if (collider.body && collider.body->inWorld) Unregister(collider);
    // Leaves owed to this collider are delivered now, while it can still be named.
    std::vector<Event> owed;
    std::erase_if(events, [&](Event& e) {
        if (e.a.Get() != &collider && e.b.Get() != &collider) return false;
        owed.push_back(std::move(e));
        return true;
    });
    for (const Event& e : owed) Deliver(e);
    const uint64_t id = collider.InstanceId();
    std::erase_if(ignoredPairs, [id](const auto& p) { return p.first == id || p.second == id; });
    std::erase_if(pending, [&](const Ref<Collider>& r) { return r.Get() == &collider; });
    collider.queued = false;
    if (Body* body = collider.body) Free(*body);
}

void WorldImpl::MaterialChanged(Collider& collider) {
    if (collider.body) TakeMaterial(*collider.body);
}

void WorldImpl::TakeMaterial(Body& body) {
    const PhysicsMaterial* m = body.collider->Material().get();
    static const PhysicsMaterial defaults;
    if (!m) m = &defaults;
    body.bounciness = m->Bounciness;
    body.friction = m->DynamicFriction;
    body.bounceCombine = m->BounceCombine;
    body.frictionCombine = m->FrictionCombine;
    if (body.object) {
        body.object->setRestitution(body.bounciness);
        body.object->setFriction(body.friction);
    }
}

void WorldImpl::RigidbodyKindChanged(Rigidbody& rigidbody) {
    SceneObject& host = rigidbody.Host();
    for (size_t i = 0; i < host.ComponentCount(); ++i)
        if (auto* c = ComponentCast<Collider>(host.ComponentAt(i)); c && c->body) MarkDirty(*c->body);
}

void WorldImpl::RigidbodySettingsChanged(Rigidbody& rigidbody) {
    if (rigidbody.body) ApplyRigidbodySettings(*rigidbody.body);
}

void WorldImpl::RigidbodyDestroyed(Rigidbody& rigidbody) {
    if (Body* b = rigidbody.body) {
        b->rigidbody = nullptr;
        MarkDirty(*b);
    }
    rigidbody.body = nullptr;
}

btTransform WorldImpl::BodyTransform(const Body& body, Vector3 position, Quaternion rotation) const {
    const Vector3 origin = position + rotation * body.centerOffset;
    const Quaternion basis = body.shape.upright ? Quaternion::Identity() : rotation;
    return btTransform(ToBt(basis), ToBt(origin));
}

void WorldImpl::ApplyRigidbodySettings(Body& body) {
    btRigidBody& o = *body.object;
    Rigidbody* rb = body.rigidbody;
    // Bullet's own continuous detection stays off: StopFastBodies sweeps the paths.
    o.setCcdMotionThreshold(0);
    o.setCcdSweptSphereRadius(0);
    body.sweptPath = 0;
    if (body.kind != BodyKind::Dynamic || !rb) return;
    const float mass = rb->Mass() > 0 ? rb->Mass() : 1.0f;
    btVector3 inertia(0, 0, 0);
    body.btShape->calculateLocalInertia(mass, inertia);
    o.setMassProps(mass, inertia);
    o.setDamping(std::clamp(rb->Drag(), 0.0f, 1.0f), std::clamp(rb->AngularDrag(), 0.0f, 1.0f));
    o.setAngularFactor(rb->FreezeRotation() ? 0.0f : 1.0f);
    if (rb->UseGravity()) {
        o.setFlags(o.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        o.setGravity(dynamics.getGravity());
    } else {
        o.setFlags(o.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        o.setGravity(btVector3(0, 0, 0));
    }
    o.updateInertiaTensor();
    // Sweep once the body moves more than half its inner radius in a step.
    if (rb->CollisionDetectionMode() != CollisionDetectionMode::Discrete)
        body.sweptPath = std::max(InnerRadius(body.shape), 1e-3f) * 0.5f;
}

void WorldImpl::Rebuild(Body& body) {
    Collider& collider = *body.collider;
    SceneObject& host = collider.Host();
    const bool wasSolidStatic = body.inWorld && body.kind == BodyKind::Static && !body.trigger;
    const bool wasStaticTrigger = body.inWorld && body.kind == BodyKind::Static && body.trigger;

    // Keep a flying body's motion across the rebuild.
    const bool wasDynamic = body.inWorld && body.kind == BodyKind::Dynamic;
    btVector3 linear(0, 0, 0), angular(0, 0, 0);
    if (wasDynamic) {
        linear = body.object->getLinearVelocity();
        angular = body.object->getAngularVelocity();
    }
    // Bullet keeps the object across the rebuild (see Park); the pairs it was in go, with their
    // contacts, and are sought again at the end, as when it first joined.
    if (body.inWorld) DropPairs(body);

    // Which Rigidbody drives it now.
    Rigidbody* rb = nullptr;
    const bool mover = ComponentCast<CharacterController>(&collider) != nullptr;
    if (!mover) {
        Rigidbody* candidate = host.GetComponent<Rigidbody>();
        if (candidate && candidate->Enabled() && !candidate->IsDestroyed() &&
            (!candidate->body || candidate->body == &body))
            rb = candidate;
    }
    if (body.rigidbody && body.rigidbody != rb) {
        if (wasDynamic) {
            body.rigidbody->velocity = FromBt(linear);
            body.rigidbody->angularVelocity = FromBt(angular);
        }
        body.rigidbody->body = nullptr;
    }
    const bool hadRigidbody = body.rigidbody == rb && rb;
    body.rigidbody = rb;
    if (rb) rb->body = &body;

    if (mover)
        body.kind = BodyKind::Character;
    else if (rb)
        body.kind = rb->IsKinematic() ? BodyKind::Kinematic : BodyKind::Dynamic;
    else if (host.GetComponent<Rigidbody>())
        body.kind = BodyKind::Kinematic;  // a further collider on a body's object follows it
    else
        body.kind = BodyKind::Static;
    body.trigger = collider.IsTrigger();
    body.layer = host.Layer();
    body.position = host.Position();
    body.rotation = host.Rotation();
    body.scale = host.LossyScale();
    body.transformVersion = host.TransformVersion();

    const ColliderShape shape = ScaledShape(collider.LocalShape(), body.scale);
    const bool newShape = !body.btShape || !SameDimensions(shape, body.shape);
    body.shape = shape;
    body.centerOffset = Vector3::Scale(collider.LocalShape().center, body.scale);
    std::unique_ptr<btCollisionShape> oldShape;
    if (newShape) {
        oldShape = std::move(body.btShape);
        body.btShape = MakeShape(shape);
    }
    if (!body.object) {
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, body.btShape.get());
        body.object = std::make_unique<btRigidBody>(info);
        body.object->setUserPointer(&body);
    } else if (newShape) {
        body.object->setCollisionShape(body.btShape.get());
    }
    btRigidBody& o = *body.object;
    const btTransform before = o.getWorldTransform();

    o.setMassProps(0, btVector3(0, 0, 0));
    int flags = o.getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (body.kind != BodyKind::Dynamic) flags |= btCollisionObject::CF_STATIC_OBJECT;
    if (body.kind == BodyKind::Kinematic || body.kind == BodyKind::Character)
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (body.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o.setCollisionFlags(flags);
    TakeMaterial(body);
    ApplyRigidbodySettings(body);

    const btTransform t = BodyTransform(body, body.position, body.rotation);
    o.setWorldTransform(t);
    o.setInterpolationWorldTransform(t);
    if (body.kind == BodyKind::Dynamic) {
        if (!wasDynamic || !hadRigidbody) {
            linear = ToBt(rb->velocity);
            angular = ToBt(rb->angularVelocity);
        }
    } else {
        linear = angular = btVector3(0, 0, 0);
    }
    o.setLinearVelocity(linear);
    o.setAngularVelocity(angular);
    o.setInterpolationLinearVelocity(linear);
    o.setInterpolationAngularVelocity(angular);
    o.clearForces();
    o.forceActivationState(body.kind == BodyKind::Static ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
    body.inWorld = true;  // before pairs are sought: the pair filter refuses bodies out of the world
    if (!body.registered) {
        dynamics.addRigidBody(&o);
        body.registered = true;
    } else {
        dynamics.Reclassify(o);
        // A box that did not change is left alone: refreshing a resting proxy's box moves it
        // out of the broadphase's resting set, which frees and makes tree nodes.
        if (newShape || !(before == t)) dynamics.updateSingleAabb(&o);
        FindPairs(body);
    }
    awake.Note(body);
    body.dirty = false;
    BodyChanged(body, wasSolidStatic, wasStaticTrigger);
}

// ---------------------------------------------------------------------------------------------
// WorldImpl: steps

void WorldImpl::Sync() {
    for (size_t i = 0; i < pending.size(); ++i) {
        Collider* c = pending[i].Get();
        if (!c || !c->queued || (c->body && c->body->inWorld) || c->IsDestroyed() || !c->IsActiveAndEnabled())
            continue;
        c->queued = false;
        Body* body = c->body;
        if (body) {
            // Back from the pool: the same body, rebuilt in place from the collider's settings now.
            MoveBetween(parked, bodies, *body);
        } else {
            auto made = std::make_unique<Body>();
            made->collider = c;
            made->host = &c->Host();
            made->index = static_cast<uint32_t>(bodies.size());
            body = made.get();
            c->body = body;
            bodies.push_back(std::move(made));
        }
        body->serial = nextSerial++;
        Rebuild(*body);
    }
    pending.clear();

    for (auto& owned : bodies) {
        Body& b = *owned;
        SceneObject& host = *b.host;
        if (b.dirty || host.Layer() != b.layer) {
            Rebuild(b);
            continue;
        }
        // Objects that did not move cost one look.
        const uint32_t version = host.TransformVersion();
        if (version == b.transformVersion) continue;
        b.transformVersion = version;
        const Vector3 p = host.Position();
        const Quaternion q = host.Rotation();
        const Vector3 s = host.LossyScale();
        if (s != b.scale) {
            Rebuild(b);
        } else if (p != b.position || q != b.rotation) {
            b.position = p;
            b.rotation = q;
            const btTransform t = BodyTransform(b, p, q);
            b.object->setWorldTransform(t);
            if (b.kind == BodyKind::Dynamic || b.kind == BodyKind::Static) {
                // A teleport: no motion between the poses. Kinematic bodies keep the old pose as
                // the start of their motion, so Bullet sees their velocity.
                b.object->setInterpolationWorldTransform(t);
            }
            if (b.kind == BodyKind::Dynamic) b.object->activate(true);
            dynamics.updateSingleAabb(b.object.get());
            if (b.kind == BodyKind::Static) BodyChanged(b, !b.trigger);
        }
    }
    lastSyncFrame = runtime.GetTime().FrameCount();
    syncRequested = false;
}

void WorldImpl::EnsureSynced() {
    if (syncRequested || lastSyncFrame != runtime.GetTime().FrameCount()) Sync();
}

void WorldImpl::RefreshMovingBodies() {
    if (movingVersion == bodiesVersion) return;
    movingBodies.clear();
    for (const auto& b : bodies)
        if (b->kind != BodyKind::Static) movingBodies.push_back(b.get());
    movingVersion = bodiesVersion;
    restingPid = -1;
}

void WorldImpl::Step(float dt) {
    Sync();
    RefreshMovingBodies();
    for (Body* b : movingBodies)
        if (b->kind == BodyKind::Dynamic) {
            b->preStepVelocity = b->object->getLinearVelocity();
            b->preStepTransform = b->object->getWorldTransform();
        }
    if (dt > 0) dynamics.stepSimulation(dt, 0, dt);
    StopFastBodies();
    WriteBack();
    ScanContacts();
    DeliverEvents();
}

// Only dynamic bodies move inside a step. The moving bodies were listed before it, and nothing
// joins or leaves the world until the events go out.
void WorldImpl::WriteBack() {
    for (Body* moving : movingBodies) {
        Body& b = *moving;
        if (b.kind != BodyKind::Dynamic) continue;
        const btTransform& t = b.object->getWorldTransform();
        const Quaternion rotation = b.shape.upright ? b.rotation : FromBt(t.getRotation()).Normalized();
        const Vector3 position = FromBt(t.getOrigin()) - rotation * b.centerOffset;
        SceneObject& host = b.collider->Host();
        host.SetPositionAndRotation(position, rotation);
        // What the object reports back is what the next sync compares with.
        b.position = host.Position();
        b.rotation = host.Rotation();
        b.transformVersion = host.TransformVersion();
    }
}

void WorldImpl::RefreshDynamicBox(Body& body) {
    btRigidBody& o = *body.object;
    auto& proxy = *static_cast<btDbvtProxy*>(o.getBroadphaseHandle());
    const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
    btVector3 low, high;
    o.getCollisionShape()->getAabb(o.getWorldTransform(), low, high);
    low -= threshold;
    high += threshold;
    if (dynamics.getDispatchInfo().m_useContinuous) {
        // The box holds where the body was before the step's motion too.
        btVector3 low2, high2;
        o.getCollisionShape()->getAabb(o.getInterpolationWorldTransform(), low2, high2);
        low2 -= threshold;
        high2 += threshold;
        low.setMin(low2);
        high.setMax(high2);
    }
    if (!((high - low).length2() < btScalar(1e12))) {
        // A body flung this far is Bullet's to stop simulating.
        dynamics.updateSingleAabb(&o);
        return;
    }
    btDbvtBroadphase& bp = broadphase;
    btDbvtVolume box = btDbvtVolume::FromMM(low, high);
    bool seek = false;
    if (proxy.stage == btDbvtBroadphase::STAGECOUNT) {
        bp.m_sets[1].remove(proxy.leaf);
        proxy.leaf = bp.m_sets[0].insert(box, &proxy);
        seek = true;
    } else {
        ++bp.m_updates_call;
        if (Intersect(proxy.leaf->volume, box)) {
            const btVector3 delta = low - proxy.m_aabbMin;
            btVector3 velocity((proxy.m_aabbMax - proxy.m_aabbMin) / 2 * bp.m_prediction);
            if (delta[0] < 0) velocity[0] = -velocity[0];
            if (delta[1] < 0) velocity[1] = -velocity[1];
            if (delta[2] < 0) velocity[2] = -velocity[2];
            if (bp.m_sets[0].update(proxy.leaf, box, velocity, gDbvtMargin)) {
                ++bp.m_updates_done;
                seek = true;
            }
        } else {
            bp.m_sets[0].update(proxy.leaf, box);
            ++bp.m_updates_done;
            seek = true;
        }
    }
    proxy.m_aabbMin = low;
    proxy.m_aabbMax = high;
    JoinCurrentStage(bp, proxy);
    if (!seek) return;
    bp.m_needcleanup = true;
    if (bp.m_deferedcollide) return;
    BroadphasePairSeeker seeker(bp);
    if (SeekRestingPairs(proxy))
        ++dynamicBoxSearches;
    else
        bp.m_sets[1].collideTTpersistentStack(bp.m_sets[1].m_root, proxy.leaf, seeker);
    bp.m_sets[0].collideTTpersistentStack(bp.m_sets[0].m_root, proxy.leaf, seeker);
}

namespace {

// The first surface of a body that does not move by itself (a wall, a kinematic body, a
// character mover) that a fast body's path of one step crosses, ignoring triggers, pairs that
// do not meet and surfaces the body moves away from or only glides along. Other dynamic bodies
// are the solver's: their poses after the step are not where the path met them.
struct PathSweep : btCollisionWorld::ClosestConvexResultCallback {
    PathSweep(const WorldImpl& w, const Body& s, const btVector3& from, const btVector3& to)
        : ClosestConvexResultCallback(from, to), world(w), self(s), motion(to - from) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const Body* other = BodyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return other && other != &self && other->inWorld && !other->trigger && other->kind != BodyKind::Dynamic &&
               world.PairMeets(self, *other);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        const btVector3 n = normalInWorldSpace
                                ? r.m_hitNormalLocal
                                : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (n.dot(motion) >= -2e-3f * motion.length()) return 1;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }
    const WorldImpl& world;
    const Body& self;
    btVector3 motion;
};

}  // namespace

// Continuous detection: the path a fast body took this step is swept against what does not move
// by itself, where it stands now, and a body that crossed a surface goes back to where it met it,
// keeping its velocity; the impact is a contact of this step, and the solver's bounce comes in
// the next. Sweeping where the others stand now, rather than stopping short of where they stood,
// meets a target that moved on during the step (a character walking away from a projectile).
void WorldImpl::StopFastBodies() {
    swept.clear();
    for (auto& owned : bodies) {
        Body& body = *owned;
        if (body.kind != BodyKind::Dynamic || body.trigger || body.sweptPath <= 0 || !body.btShape ||
            !body.btShape->isConvex())
            continue;
        btRigidBody& o = *body.object;
        const btVector3 from = body.preStepTransform.getOrigin();
        const btVector3 motion = o.getWorldTransform().getOrigin() - from;
        const float length = motion.length();
        if (length < body.sweptPath) continue;
        const btVector3 dir = motion / length;
        // A little beyond the path: a body that ended just short of a surface touches it.
        const btVector3 to = from + dir * (length + 2 * TouchDistance);
        PathSweep sweep(*this, body, from, to);
        btTransform start = body.preStepTransform, end = body.preStepTransform;
        end.setOrigin(to);
        ConvexSweepTest(static_cast<const btConvexShape&>(*body.btShape), start, end, sweep, false);
        if (!sweep.hasHit()) continue;
        Body* other = BodyOf(sweep.m_hitCollisionObject);
        if (!other) continue;
        const float reached = sweep.m_closestHitFraction * (length + 2 * TouchDistance);
        if (reached < length) {
            btTransform met = o.getWorldTransform();
            met.setOrigin(from + dir * reached);
            o.proceedToTransform(met);
            CastBoxChanged(body);
        }
        ContactRecord r;
        r.a = &body;
        r.b = other;
        r.point = sweep.m_hitPointWorld;
        r.normal = sweep.m_hitNormalWorld.length2() > 0 ? sweep.m_hitNormalWorld.normalized() : -dir;
        if (r.a->serial > r.b->serial) {
            std::swap(r.a, r.b);
            r.normal = -r.normal;
        }
        r.low = r.a->serial;
        r.high = r.b->serial;
        swept.push_back(r);
    }
}

void WorldImpl::AddSweptContacts() {
    for (const ContactRecord& r : swept)
        if (r.a->inWorld && r.b->inWorld) scanned.push_back(r);
}

void WorldImpl::ScanContacts() {
    scanned.clear();
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int n = m->getNumContacts();
        if (n == 0) continue;
        // The manifold's distances date from before the step's motion: measure again where the
        // bodies are now. A point the solver pushed on touched during the step even if the
        // bodies have parted since (a bounce).
        const btTransform& t0 = m->getBody0()->getWorldTransform();
        const btTransform& t1 = m->getBody1()->getWorldTransform();
        int best = -1;
        float bestDistance = 0;
        bool pushed = false;
        for (int j = 0; j < n; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            const float d = (t0 * pt.m_localPointA - t1 * pt.m_localPointB).dot(pt.m_normalWorldOnB);
            pushed = pushed || pt.getAppliedImpulse() > 0;
            if (best < 0 || d < bestDistance) {
                best = j;
                bestDistance = d;
            }
        }
        if (bestDistance > TouchDistance && !pushed) continue;
        const btManifoldPoint& pt = m->getContactPoint(best);
        Body* a = BodyOf(m->getBody0());
        Body* b = BodyOf(m->getBody1());
        if (!a || !b || !a->inWorld || !b->inWorld) continue;
        ContactRecord r;
        r.a = a;
        r.b = b;
        r.point = (pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f;
        r.normal = pt.m_normalWorldOnB;  // from body1 (b) toward body0 (a)
        if (a->serial > b->serial) {
            std::swap(r.a, r.b);
            r.normal = -r.normal;
        }
        r.low = r.a->serial;
        r.high = r.b->serial;
        r.trigger = a->trigger || b->trigger;
        scanned.push_back(r);
    }
    AddSweptContacts();
    std::sort(scanned.begin(), scanned.end());
    scanned.erase(std::unique(scanned.begin(), scanned.end(),
                              [](const ContactRecord& x, const ContactRecord& y) { return x.SameAs(y); }),
                  scanned.end());

    // Compare with the pairs that touched after the last step.
    auto velocityOf = [](const Body& b) {
        return FromBt(b.kind == BodyKind::Dynamic ? b.preStepVelocity : b.object->getLinearVelocity());
    };
    size_t i = 0, j = 0;
    while (i < scanned.size() || j < touching.size()) {
        if (j == touching.size() || (i < scanned.size() && scanned[i] < touching[j])) {
            const ContactRecord& r = scanned[i++];
            Event e;
            e.kind = r.trigger ? EventKind::TriggerEnter : EventKind::CollisionEnter;
            e.a = Ref<Collider>(r.a->collider);
            e.b = Ref<Collider>(r.b->collider);
            e.point = FromBt(r.point);
            e.normal = FromBt(r.normal).Normalized();
            e.velocityA = velocityOf(*r.a);
            e.velocityB = velocityOf(*r.b);
            events.push_back(std::move(e));
        } else if (i == scanned.size() || touching[j] < scanned[i]) {
            const ContactRecord& r = touching[j++];
            if (r.trigger) {
                Event e;
                e.kind = EventKind::TriggerExit;
                e.a = Ref<Collider>(r.a->collider);
                e.b = Ref<Collider>(r.b->collider);
                events.push_back(std::move(e));
            }
        } else {
            ++i;
            ++j;
        }
    }
    std::swap(touching, scanned);
}

void WorldImpl::DeliverEvents() {
    if (delivering) return;
    delivering = true;
    // Handlers may add events (a collider switched off inside a trigger); those go out in this
    // same pass.
    for (size_t i = 0; i < events.size(); ++i) {
        const Event e = events[i];
        Deliver(e);
    }
    events.clear();
    delivering = false;
}

void WorldImpl::Deliver(const Event& e) {
    Collider* a = e.a.Get();
    Collider* b = e.b.Get();
    if (!a || !b) return;
    switch (e.kind) {
        case EventKind::TriggerEnter:
        case EventKind::TriggerExit: {
            const bool enter = e.kind == EventKind::TriggerEnter;
            NotifyTrigger(*a, *b, enter);
            if (Collider* b2 = e.b.Get(); b2 && e.a.Get()) NotifyTrigger(*b2, *e.a.Get(), enter);
            break;
        }
        case EventKind::CollisionEnter:
            NotifyCollision(*a, *b, e.point, e.normal, e.velocityA - e.velocityB);
            if (Collider* b2 = e.b.Get(); b2 && e.a.Get())
                NotifyCollision(*b2, *e.a.Get(), e.point, -e.normal, e.velocityB - e.velocityA);
            break;
    }
}

void WorldImpl::NotifyTrigger(Collider& self, Collider& other, bool enter) {
    SceneObject& host = self.Host();
    if (host.IsDestroyed()) return;
    const char* name = enter ? "OnTriggerEnter" : "OnTriggerExit";
    for (size_t i = 0; i < host.ComponentCount(); ++i) {
        Component* c = host.ComponentAt(i);
        if (!c || c->IsDestroyed()) continue;
        if (enter)
            runtime.Guard(*c, name, [&] { c->OnTriggerEnter(other); });
        else
            runtime.Guard(*c, name, [&] { c->OnTriggerExit(other); });
    }
}

void WorldImpl::NotifyCollision(Collider& self, Collider& other, Vector3 point, Vector3 normal,
                                Vector3 relativeVelocity) {
    SceneObject& host = self.Host();
    if (host.IsDestroyed()) return;
    Collision collision;
    collision.collider = &other;
    collision.rigidbody = other.body ? other.body->rigidbody : nullptr;  // null once parked
    collision.sceneObject = &other.Host();
    collision.point = point;
    collision.normal = normal;
    collision.relativeVelocity = relativeVelocity;
    for (size_t i = 0; i < host.ComponentCount(); ++i) {
        Component* c = host.ComponentAt(i);
        if (!c || c->IsDestroyed()) continue;
        runtime.Guard(*c, "OnCollisionEnter", [&] { c->OnCollisionEnter(collision); });
    }
}

// ---------------------------------------------------------------------------------------------
// WorldImpl: filters

bool WorldImpl::PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    const Body* a = BodyOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
    const Body* b = BodyOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
    if (!a || !b || !a->inWorld || !b->inWorld) return false;
    return world->PairMeets(*a, *b);
}

bool WorldImpl::PairMeets(const Body& a, const Body& b) const {
    if (&a.collider->Host() == &b.collider->Host()) return false;
    if (!LayersMeet(a.layer, b.layer)) return false;
    const bool aDynamic = a.kind == BodyKind::Dynamic, bDynamic = b.kind == BodyKind::Dynamic;
    if (!aDynamic && !bDynamic) {
        // Without a dynamic body only triggers need contacts, and one side must be able to move.
        if (!a.trigger && !b.trigger) return false;
        if (a.kind == BodyKind::Static && b.kind == BodyKind::Static) return false;
    }
    return !Ignored(*a.collider, *b.collider);
}

bool WorldImpl::MoverMeets(const Body& self, const Body& other) const {
    if (&other == &self || other.trigger) return false;
    if (&self.collider->Host() == &other.collider->Host()) return false;
    if (!LayersMeet(self.collider->Host().Layer(), other.collider->Host().Layer())) return false;
    return !Ignored(*self.collider, *other.collider);
}

void WorldImpl::SetLayersMeet(int a, int b, bool meet) {
    if (a < 0 || a >= 32 || b < 0 || b >= 32) return;
    auto set = [&](int x, int y) {
        if (meet)
            layerMeets[static_cast<size_t>(x)] |= 1u << y;
        else
            layerMeets[static_cast<size_t>(x)] &= ~(1u << y);
    };
    set(a, b);
    set(b, a);
    for (auto& body : bodies)
        if (body->layer == a || body->layer == b) MarkDirty(*body);
}

void WorldImpl::SetLayerMatrix(const std::array<uint32_t, 32>& meets) {
    layerMeets = meets;
    for (auto& body : bodies) MarkDirty(*body);
}

bool WorldImpl::Ignored(const Collider& a, const Collider& b) const {
    if (ignoredPairs.empty()) return false;
    return std::binary_search(ignoredPairs.begin(), ignoredPairs.end(), PairKey(a, b));
}

void WorldImpl::SetIgnored(Collider& a, Collider& b, bool ignore) {
    if (&a == &b) return;
    const auto key = PairKey(a, b);
    auto it = std::lower_bound(ignoredPairs.begin(), ignoredPairs.end(), key);
    const bool present = it != ignoredPairs.end() && *it == key;
    if (ignore == present) return;
    if (ignore) {
        ignoredPairs.insert(it, key);
        // Drop the pair Bullet may already hold, with its contacts.
        if (a.body && b.body && a.body->inWorld && b.body->inWorld)
            dynamics.getPairCache()->removeOverlappingPair(a.body->object->getBroadphaseHandle(),
                                                           b.body->object->getBroadphaseHandle(), &dispatcher);
    } else {
        ignoredPairs.erase(it);
        // Bullet finds a new pair only when a box moves: offer it the pair if the two overlap now.
        if (a.body && b.body && a.body->inWorld && b.body->inWorld) FindPair(*a.body, *b.body);
    }
}

// ---------------------------------------------------------------------------------------------
// WorldImpl: queries

namespace {

struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
    RayCallback(const btVector3& from, const btVector3& to, uint32_t m, bool t)
        : ClosestRayResultCallback(from, to), mask(m), triggers(t) {
        // The exact ray test; the default one may stop a few millimetres short of round shapes.
        m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const Body* b = BodyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (!b || !b->inWorld) return false;
        if (b->trigger && !triggers) return false;
        const int layer = b->collider->Host().Layer();
        return layer >= 0 && layer < 32 && ((mask >> layer) & 1u) != 0;
    }
    uint32_t mask;
    bool triggers;
};

struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    OverlapCallback(std::vector<Collider*>& out, uint32_t m, bool t) : results(out), mask(m), triggers(t) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const Body* b = BodyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (!b || !b->inWorld) return false;
        if (b->trigger && !triggers) return false;
        const int layer = b->collider->Host().Layer();
        return layer >= 0 && layer < 32 && ((mask >> layer) & 1u) != 0;
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        if (cp.getDistance() > 0) return 0;
        const Body* b = BodyOf(w0->getCollisionObject());
        if (!b) b = BodyOf(w1->getCollisionObject());
        if (b && std::find(results.begin() + static_cast<std::ptrdiff_t>(start), results.end(), b->collider) ==
                     results.end())
            results.push_back(b->collider);
        return 0;
    }
    std::vector<Collider*>& results;
    size_t start = results.size();
    uint32_t mask;
    bool triggers;
};

}  // namespace

std::optional<RaycastHit> WorldImpl::Raycast(Vector3 origin, Vector3 direction, float maxDistance, uint32_t mask,
                                             bool hitTriggers) {
    const Vector3 dir = direction.Normalized();
    if (dir.SqrMagnitude() == 0 || !(maxDistance > 0)) return std::nullopt;
    EnsureSynced();
    const float length = std::min(maxDistance, MaxQueryDistance);
    const btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);
    RayCallback cb(from, to, mask, hitTriggers);
    RayTest(from, to, cb, hitTriggers);
    if (!cb.hasHit()) return std::nullopt;
    const Body* b = BodyOf(cb.m_collisionObject);
    if (!b) return std::nullopt;
    RaycastHit hit;
    hit.point = FromBt(cb.m_hitPointWorld);
    hit.normal = FromBt(cb.m_hitNormalWorld).Normalized();
    hit.distance = cb.m_closestHitFraction * length;
    hit.collider = b->collider;
    return hit;
}

namespace {

// What a closest-hit callback holds of its hit, to put back one Bullet would have kept.
struct KeptHit {
    btScalar fraction;
    const btCollisionObject* object;
    btVector3 normal, point;
};
const btCollisionObject* HitObject(const btCollisionWorld::ClosestRayResultCallback& cb) { return cb.m_collisionObject; }
const btCollisionObject* HitObject(const btCollisionWorld::ClosestConvexResultCallback& cb) {
    return cb.m_hitCollisionObject;
}
KeptHit Keep(const btCollisionWorld::ClosestRayResultCallback& cb) {
    return {cb.m_closestHitFraction, cb.m_collisionObject, cb.m_hitNormalWorld, cb.m_hitPointWorld};
}
KeptHit Keep(const btCollisionWorld::ClosestConvexResultCallback& cb) {
    return {cb.m_closestHitFraction, cb.m_hitCollisionObject, cb.m_hitNormalWorld, cb.m_hitPointWorld};
}
void Restore(btCollisionWorld::ClosestRayResultCallback& cb, const KeptHit& k) {
    cb.m_closestHitFraction = k.fraction;
    cb.m_collisionObject = k.object;
    cb.m_hitNormalWorld = k.normal;
    cb.m_hitPointWorld = k.point;
}
void Restore(btCollisionWorld::ClosestConvexResultCallback& cb, const KeptHit& k) {
    cb.m_closestHitFraction = k.fraction;
    cb.m_hitCollisionObject = k.object;
    cb.m_hitNormalWorld = k.normal;
    cb.m_hitPointWorld = k.point;
}

// How far beyond its shape's box and its broadphase box (world units) a static collider is
// looked for: a hit may be reported up to 0.001 short of the surface, and the tree's own tests
// need not round as Bullet's do.
constexpr btScalar CastTreeMargin = 0.1f;

}  // namespace

void WorldImpl::BuildCastTree(StaticShapeTree& tree, bool triggers) {
    tree.Clear();
    if (!triggers) {
        castStaticMinX = castStaticMinZ = BT_LARGE_FLOAT;
        castStaticMaxX = castStaticMaxZ = -BT_LARGE_FLOAT;
    }
    const btVector3 grow(CastTreeMargin, CastTreeMargin, CastTreeMargin);
    for (const auto& owned : bodies) {
        const Body& b = *owned;
        if (b.kind != BodyKind::Static || b.trigger != triggers) continue;
        btVector3 low, high;
        b.object->getCollisionShape()->getAabb(b.object->getWorldTransform(), low, high);
        // Never smaller than the box Bullet's walk tests now; that box only shrinks (from the
        // tree of moving boxes into the resting one) until the collider changes again.
        const btDbvtVolume& leaf = static_cast<const btDbvtProxy*>(b.object->getBroadphaseHandle())->leaf->volume;
        low.setMin(leaf.Mins());
        high.setMax(leaf.Maxs());
        tree.Add(owned.get(), low - grow, high + grow);
        if (!triggers && std::isfinite(low.length2()) && std::isfinite(high.length2())) {
            castStaticMinX = std::min(castStaticMinX, low.x());
            castStaticMinZ = std::min(castStaticMinZ, low.z());
            castStaticMaxX = std::max(castStaticMaxX, high.x());
            castStaticMaxZ = std::max(castStaticMaxZ, high.z());
        }
    }
    tree.Build();
}

void WorldImpl::RefreshCastTrees(bool triggers) {
    if (solidCastVersion != staticsVersion) {
        BuildCastTree(solidCastTree, false);
        solidCastVersion = staticsVersion;
        if (castStaticMinX <= castStaticMaxX &&
            !castGrid.Covers(castStaticMinX, castStaticMinZ, castStaticMaxX, castStaticMaxZ))
            LayOutCastGrid();
    }
    if (triggers && triggerCastVersion != staticTriggersVersion) {
        BuildCastTree(triggerCastTree, true);
        triggerCastVersion = staticTriggersVersion;
    }
    RefreshCastGrid();
}

namespace {
const btDbvtVolume& LeafBox(const Body& body) {
    return static_cast<const btDbvtProxy*>(body.object->getBroadphaseHandle())->leaf->volume;
}

// The box a body is filed under in the casts' grid: its broadphase box, which Bullet's walk
// tests, and, for a dynamic body, its shape where it stands now: a step moves it after
// refreshing the box, and a narrow test meets the shape where it stands.
void CastBox(const Body& body, btVector3& low, btVector3& high) {
    const btDbvtVolume& leaf = LeafBox(body);
    low = leaf.Mins();
    high = leaf.Maxs();
    if (body.kind != BodyKind::Dynamic) return;
    btVector3 shapeLow, shapeHigh;
    body.object->getCollisionShape()->getAabb(body.object->getWorldTransform(), shapeLow, shapeHigh);
    low.setMin(shapeLow);
    high.setMax(shapeHigh);
}
}  // namespace

void WorldImpl::CastBoxChanged(Body& body) {
    if (!castGrid.Tracking() || body.castSlot == CastGrid::None || !body.object || !body.object->getBroadphaseHandle())
        return;
    btVector3 low, high;
    CastBox(body, low, high);
    if (castGrid.Low(body.castSlot) != low || castGrid.High(body.castSlot) != high)
        castGrid.File(&body, body.castSlot, low, high);
}

void WorldImpl::RefreshCastGrid() {
    // Bodies that joined, were rebuilt or left: in when in the world and not static (those are
    // in the trees), else out.
    std::vector<Body*>& changed = castGrid.TakeChanged();
    for (Body* b : changed) {
        b->castPending = false;
        if (!b->inWorld || b->kind == BodyKind::Static || !b->object || !b->object->getBroadphaseHandle()) {
            castGrid.Unfile(b->castSlot);
        } else if (b->castSlot == CastGrid::None) {
            btVector3 low, high;
            CastBox(*b, low, high);
            castGrid.File(b, b->castSlot, low, high);
        } else {
            CastBoxChanged(*b);
        }
    }
    const bool joined = !changed.empty();
    changed.clear();
    const bool track = castGrid.Tracking() ? castGrid.Count() >= CastGrid::LeastTracked
                                           : castGrid.Count() > CastGrid::MostUntracked;
    if (track != castGrid.Tracking()) {
        castGrid.SetTracking(track);
        castGridPid = -1;  // every box filed afresh, just below
    }
    // After a step: its refreshes told the grid already, but then it moved the dynamic bodies,
    // and its broadphase pass moved boxes between Bullet's trees; every body is looked at once.
    if (castGrid.Tracking() && castGridPid != broadphase.m_pid) {
        for (Body* b : castGrid.Members()) CastBoxChanged(*b);
        castGridPid = broadphase.m_pid;
    }
    // Laid out again when many of the moving bodies stand off the grid (none laid out yet, or
    // a crowd gone off); the static solids' spread is seen to where their tree is built.
    if (joined && castGrid.OffGrid() > 16 && 4 * castGrid.OffGrid() > castGrid.Count()) LayOutCastGrid();
}

void WorldImpl::LayOutCastGrid() {
    btVector3 low(castStaticMinX, 0, castStaticMinZ), high(castStaticMaxX, 0, castStaticMaxZ);
    if (castStaticMinX > castStaticMaxX) {
        low = btVector3(BT_LARGE_FLOAT, 0, BT_LARGE_FLOAT);
        high = -low;
    }
    for (uint32_t slot = 0; slot < castGrid.Slots(); ++slot)
        if (castGrid.BodyAt(slot) && std::isfinite(castGrid.Low(slot).length2()) &&
            std::isfinite(castGrid.High(slot).length2())) {
            low.setMin(castGrid.Low(slot));
            high.setMax(castGrid.High(slot));
        }
    if (!(low.x() <= high.x() && low.z() <= high.z())) return;
    constexpr float Around = 8.0f;
    castGrid.Layout(low.x() - Around, low.z() - Around, high.x() + Around, high.z() + Around);
}

// Every body Bullet's walk would test (accepted by the callback, its broadphase box met by
// Bullet's own test) is tested by Bullet's own narrow test, except those whose shape lies too
// far off the line for any hit (CastLine::MayHit) and those that cannot beat the closest hit so
// far: a hit lies within 0.01 of its collider's shape, so inside its tree box or its box in the
// grid grown by CastLine::Loose, and both walks go nearer boxes first.
// Bullet keeps a hit only when it is closer than the one it holds; of equal ones, the first its
// walk reached, which BulletReachesFirst tells. A narrow test does not depend on what was
// tested before, so the closest hit, and of equal ones that first one, is what Bullet's walk
// ends with.
template <class Callback, class Narrow>
void WorldImpl::CastThroughTrees(const CastLine& line, Callback& cb, bool triggers, Narrow&& narrow) {
    RefreshCastTrees(triggers);
    const btCollisionObject* best = HitObject(cb);
    const btDbvtProxy* bestProxy = best ? static_cast<const btDbvtProxy*>(best->getBroadphaseHandle()) : nullptr;
    auto consider = [&](Body* body) {
        btCollisionObject* o = body->object.get();
        auto* proxy = static_cast<btDbvtProxy*>(o->getBroadphaseHandle());
        if (!proxy || !cb.needsCollision(proxy) || !line.Meets(proxy->leaf->volume.Mins(), proxy->leaf->volume.Maxs()))
            return;
        if (!line.MayHit(*o)) return;
        const KeptHit kept = Keep(cb);
        // Let an equal hit through, to choose between the two below.
        if (best) cb.m_closestHitFraction = std::nextafter(kept.fraction, btScalar(2));
        narrow(*o);
        if (HitObject(cb) != o) {
            cb.m_closestHitFraction = kept.fraction;
            return;
        }
        if (best && cb.m_closestHitFraction == kept.fraction && BulletReachesFirst(*bestProxy, *proxy)) {
            Restore(cb, kept);
            return;
        }
        best = o;
        bestProxy = proxy;
    };
    const auto reach = [&] {
        return best ? cb.m_closestHitFraction * line.length * btScalar(1.0001) + btScalar(1e-3)
                    : btScalar(BT_LARGE_FLOAT);
    };
    // The static colliders first: the walls that end most casts shorten the walk through the
    // crowd. Static ones among Bullet's moving boxes (moved lately) are in the trees.
    solidCastTree.Walk(line, reach, consider);
    if (triggers) triggerCastTree.Walk(line, reach, consider);
    if (castGrid.Tracking()) {
        castGrid.Walk(line, reach, consider);
        return;
    }
    // Few bodies move: each by its broadphase box as it is. Such a box may date from before
    // the step moved its body, so it says nothing of how far along the line a hit can be.
    for (Body* b : castGrid.Members())
        if (line.EntersLoosely(LeafBox(*b).Mins(), LeafBox(*b).Maxs())) consider(b);
}

void WorldImpl::RayTest(const btVector3& from, const btVector3& to, btCollisionWorld::ClosestRayResultCallback& cb,
                        bool triggers) {
    CastLine line;
    if (!staticCastTrees || !line.ForRay(from, to)) {
        dynamics.rayTest(from, to, cb);
        return;
    }
    btTransform fromPose, toPose;
    fromPose.setIdentity();
    fromPose.setOrigin(from);
    toPose.setIdentity();
    toPose.setOrigin(to);
    CastThroughTrees(line, cb, triggers, [&](btCollisionObject& o) {
        btCollisionWorld::rayTestSingle(fromPose, toPose, &o, o.getCollisionShape(), o.getWorldTransform(), cb);
    });
}

void WorldImpl::ConvexSweepTest(const btConvexShape& shape, const btTransform& from, const btTransform& to,
                                btCollisionWorld::ClosestConvexResultCallback& cb, bool triggers,
                                btScalar allowedPenetration) {
    CastLine line;
    if (!staticCastTrees || !line.ForSweep(shape, from, to, &sweepShapes)) {
        dynamics.convexSweepTest(&shape, from, to, cb, allowedPenetration);
        return;
    }
    CastThroughTrees(line, cb, triggers, [&](btCollisionObject& o) {
        btCollisionWorld::objectQuerySingle(&shape, from, to, &o, o.getCollisionShape(), o.getWorldTransform(), cb,
                                            allowedPenetration);
    });
}

size_t WorldImpl::OverlapSphere(Vector3 center, float radius, std::vector<Collider*>& results, uint32_t mask,
                                bool hitTriggers) {
    if (!(radius > 0)) return 0;
    EnsureSynced();
    queryShape.setUnscaledRadius(radius);
    queryObject.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    const size_t before = results.size();
    OverlapCallback cb(results, mask, hitTriggers);
    dynamics.contactTest(&queryObject, cb);
    return results.size() - before;
}

}  // namespace Engine::PhysicsDetail

// ---------------------------------------------------------------------------------------------
// PhysicsWorld

namespace Engine {

PhysicsWorld::PhysicsWorld(Runtime& runtime) : impl(std::make_unique<PhysicsDetail::WorldImpl>(runtime)) {
    const auto layerFile = runtime.DataDir() / "ProjectSettings" / "Layers.json";
    if (std::filesystem::exists(layerFile)) LoadCollisionMatrix(layerFile);
    // Colliders that were enabled before the world existed join now.
    for (Collider* c : runtime.FindObjectsOfType<Collider>())
        if (c->IsActiveAndEnabled() && !c->Host().IsTemplate()) impl->Enqueue(*c);
}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::FixedStep(float fixedDeltaTime) { impl->Step(fixedDeltaTime); }

Vector3 PhysicsWorld::Gravity() const { return PhysicsDetail::FromBt(impl->dynamics.getGravity()); }

void PhysicsWorld::SetGravity(Vector3 value) {
    impl->dynamics.setGravity(PhysicsDetail::ToBt(value));
    // Bodies copy the world's gravity when they join; tell the ones already in.
    for (int i = 0; i < impl->dynamics.getNumCollisionObjects(); ++i)
        if (auto* b = btRigidBody::upcast(impl->dynamics.getCollisionObjectArray()[i]);
            b && !(b->getFlags() & BT_DISABLE_WORLD_GRAVITY))
            b->setGravity(PhysicsDetail::ToBt(value));
}

std::optional<RaycastHit> PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, float maxDistance,
                                                uint32_t layerMask, QueryTriggerInteraction triggers) {
    const bool hit = triggers == QueryTriggerInteraction::UseGlobal ? queriesHitTriggers
                                                                     : triggers == QueryTriggerInteraction::Collide;
    return impl->Raycast(origin, direction, maxDistance, layerMask, hit);
}

size_t PhysicsWorld::OverlapSphere(Vector3 center, float radius, std::vector<Collider*>& results, uint32_t layerMask,
                                   QueryTriggerInteraction triggers) {
    const bool hit = triggers == QueryTriggerInteraction::UseGlobal ? queriesHitTriggers
                                                                     : triggers == QueryTriggerInteraction::Collide;
    return impl->OverlapSphere(center, radius, results, layerMask, hit);
}

void PhysicsWorld::IgnoreCollision(Collider& a, Collider& b, bool ignore) { impl->SetIgnored(a, b, ignore); }

bool PhysicsWorld::GetIgnoreCollision(const Collider& a, const Collider& b) const { return impl->Ignored(a, b); }

void PhysicsWorld::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    impl->SetLayersMeet(layerA, layerB, !ignore);
}

bool PhysicsWorld::GetIgnoreLayerCollision(int layerA, int layerB) const { return !impl->LayersMeet(layerA, layerB); }

void PhysicsWorld::LoadCollisionMatrix(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw DataError(file.string() + ": cannot open the layer list");
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception& e) {
        throw DataError(file.string() + ": " + e.what());
    }
    const Layers& layers = impl->runtime.GetLayers();
    std::array<uint32_t, 32> meets;
    meets.fill(0xFFFFFFFFu);
    auto layerOf = [&](const nlohmann::json& name, const std::string& where) {
        if (!name.is_string()) throw DataError(file.string() + ": " + where + " must be a layer name");
        const int layer = layers.NameToLayer(name.get<std::string>());
        if (layer < 0) throw DataError(file.string() + ": " + where + ": there is no layer '" + name.get<std::string>() + "'");
        return layer;
    };
    auto apart = [&](int a, int b) {
        meets[static_cast<size_t>(a)] &= ~(1u << b);
        meets[static_cast<size_t>(b)] &= ~(1u << a);
    };
    if (const auto it = doc.find("collisionMatrix"); it != doc.end()) {
        const nlohmann::json& matrix = *it;
        if (!matrix.is_object()) throw DataError(file.string() + ": field 'collisionMatrix' must be an object");
        for (const auto& [key, value] : matrix.items()) {
            if (key == "meetOnly") {
                if (!value.is_object())
                    throw DataError(file.string() + ": 'collisionMatrix.meetOnly' must map layer names to lists");
                for (const auto& [name, list] : value.items()) {
                    const std::string where = "'collisionMatrix.meetOnly." + name + "'";
                    const int layer = layerOf(nlohmann::json(name), where);
                    if (!list.is_array()) throw DataError(file.string() + ": " + where + " must be a list of layer names");
                    uint32_t allowed = 0;
                    for (const auto& other : list) allowed |= 1u << layerOf(other, where);
                    for (int other = 0; other < 32; ++other)
                        if (!((allowed >> other) & 1u)) apart(layer, other);
                }
            } else if (key == "neverMeet") {
                if (!value.is_array())
                    throw DataError(file.string() + ": 'collisionMatrix.neverMeet' must be a list of layer pairs");
                for (const auto& pair : value) {
                    const std::string where = "an entry of 'collisionMatrix.neverMeet'";
                    if (!pair.is_array() || pair.size() != 2)
                        throw DataError(file.string() + ": " + where + " must be a pair of layer names");
                    apart(layerOf(pair[0], where), layerOf(pair[1], where));
                }
            } else if (key.empty() || key[0] != '_') {
                throw DataError(file.string() + ": 'collisionMatrix." + key +
                                "' is not known (use \"meetOnly\", \"neverMeet\", or a \"_comment\")");
            }
        }
    }
    impl->SetLayerMatrix(meets);
}

void PhysicsWorld::SyncTransforms() { impl->Sync(); }

size_t PhysicsWorld::BodyCount() const { return impl->BodyCount(); }

void PhysicsWorld::SetFlatGroundMover(bool on) { impl->flatGroundMover = on; }

bool PhysicsWorld::FlatGroundMover() const { return impl->flatGroundMover; }

uint64_t PhysicsWorld::FlatGroundMoves() const { return impl->flatGroundMoves; }

void PhysicsWorld::SetStaticCastTrees(bool on) { impl->staticCastTrees = on; }

bool PhysicsWorld::StaticCastTrees() const { return impl->staticCastTrees; }

void PhysicsWorld::SetAwakeBoxRefresh(bool on) {
    impl->dynamics.awakeObjects = on ? &impl->awake : nullptr;
    impl->dynamics.dynamicBoxes = on ? impl.get() : nullptr;
}

}  // namespace Engine
