#pragma once
// Internal to the physics layer: Bullet types. Never include this from a public header.
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/physics/CastGrid.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ColliderShape.h"
#include "engine/physics/CollisionFlags.h"
#include "engine/physics/FootprintGrid.h"
#include "engine/physics/PhysicsMaterialCombine.h"
#include "engine/physics/QueryTriggerInteraction.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/StaticShapeTree.h"

namespace Engine {

class Runtime;
class Rigidbody;

namespace PhysicsDetail {

inline btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

enum class BodyKind : uint8_t { Static, Kinematic, Dynamic, Character };

// One collider as Bullet sees it. Owned by the world; lives from the collider's first enabling
// until the collider is destroyed or the world goes away. While the collider is disabled or its
// object inactive the body is parked: out of the simulation, but with its shape, its btRigidBody
// and its broadphase proxy kept for the next enabling (pooled projectiles come and go many times
// a second). The collider and the bound rigidbody are raw pointers: both tell the world before
// they go away.
struct Body {
    Collider* collider = nullptr;
    SceneObject* host = nullptr;     // the collider's object (a component never changes objects)
    Rigidbody* rigidbody = nullptr;  // the Rigidbody driving this body, or null (always null when parked)
    uint32_t serial = 0;             // order of joining, renewed at each joining; names the body in contact pairs
    uint32_t index = 0;              // in WorldImpl::bodies, or in WorldImpl::parked while parked
    BodyKind kind = BodyKind::Static;
    bool trigger = false;
    bool inWorld = false;     // taking part in the simulation (not parked)
    bool registered = false;  // known to Bullet's world: from the first joining until freed, parked or not
    bool dirty = false;       // settings changed: rebuilt at the next sync
    bool parkedBoxKept = false;  // parked, and its broadphase box seen to match its pose since
    bool awake = false;          // listed in the world's AwakeList
    int layer = 0;
    // The object's pose as last given to Bullet, to notice moves.
    Vector3 position;
    Quaternion rotation;
    Vector3 scale = Vector3::One();
    uint32_t transformVersion = 0;  // the object's TransformVersion when the pose above was read
    // The mover's view of Bullet's resting set (see WorldImpl::SeekRestingPairs): the grid of
    // static boxes that holds this body, with the box it holds, and the list of other resting
    // proxies it is on.
    uint32_t restingGridStamp = 0;
    uint32_t restingListStamp = 0;
    btVector3 restingLow{0, 0, 0}, restingHigh{0, 0, 0};
    // Where the casts' grid of moving bodies keeps it (CastGrid::None: not filed), and whether
    // it is on the grid's list of bodies to look at again (joined, rebuilt or left).
    uint32_t castSlot = CastGrid::None;
    bool castPending = false;
    ColliderShape shape;  // world-scaled
    Vector3 centerOffset;  // the shape's centre, scaled, in the object's rotated frame
    float bounciness = 0, friction = 0.6f;
    PhysicsMaterialCombine bounceCombine = PhysicsMaterialCombine::Average;
    PhysicsMaterialCombine frictionCombine = PhysicsMaterialCombine::Average;
    // Continuous detection, done by the world itself: a step's path longer than this (world
    // units) is swept; 0 for discrete detection.
    float sweptPath = 0;
    btVector3 preStepVelocity{0, 0, 0};
    btTransform preStepTransform = btTransform::getIdentity();
    std::unique_ptr<btCollisionShape> btShape;
    std::unique_ptr<btRigidBody> object;
};

inline Body* BodyOf(const btCollisionObject* o) { return o ? static_cast<Body*>(o->getUserPointer()) : nullptr; }

// Moves a broadphase proxy from its stage's list to the front of the current stage's, as
// btDbvtBroadphase::setAabb does for every proxy it is given (the stage says when the leaf's
// tree is next rebalanced).
inline void JoinCurrentStage(btDbvtBroadphase& broadphase, btDbvtProxy& proxy) {
    btDbvtProxy*& from = broadphase.m_stageRoots[proxy.stage];
    if (proxy.links[0])
        proxy.links[0]->links[1] = proxy.links[1];
    else
        from = proxy.links[1];
    if (proxy.links[1]) proxy.links[1]->links[0] = proxy.links[0];
    btDbvtProxy*& to = broadphase.m_stageRoots[broadphase.m_stageCurrent];
    proxy.links[0] = nullptr;
    proxy.links[1] = to;
    if (to) to->links[0] = &proxy;
    to = &proxy;
    proxy.stage = broadphase.m_stageCurrent;
}

// What the broadphase's pair search after a box refresh does with each box it finds: the
// pair goes into Bullet's pair cache, counted as a new pair.
struct BroadphasePairSeeker : btDbvt::ICollide {
    using btDbvt::ICollide::Process;
    explicit BroadphasePairSeeker(btDbvtBroadphase& b) : broadphase(b) {}
    void Process(const btDbvtNode* a, const btDbvtNode* b) override {
        if (a == b) return;
        broadphase.m_paircache->addOverlappingPair(static_cast<btBroadphaseProxy*>(a->data),
                                                   static_cast<btBroadphaseProxy*>(b->data));
        ++broadphase.m_newpairs;
    }
    btDbvtBroadphase& broadphase;
};

// The objects Bullet may find awake, in the order of its list of objects (the order its
// per-step passes go in): every registered body but the static colliders, parked or not. A
// static collider is put to sleep when it joins and nothing wakes it (only dynamic bodies are
// woken, and Bullet does not wake a static object); every other body is kept from sleeping
// (the passes still look at each one's state). So the step's passes visit these instead of
// every object of the world.
class AwakeList {
public:
    // After the body joined Bullet's world, was rebuilt (its kind may have changed) or left it.
    void Note(Body& body);
    // After Bullet's list of objects moved one (an object leaving fills its place with the last).
    void Reorder() { unordered = true; }
    const std::vector<Body*>& Ordered();
    size_t Size() const { return bodies.size(); }

private:
    std::vector<Body*> bodies;
    bool unordered = false;
};

// Two bodies touching after a step; `a` has the lower serial.
struct ContactRecord {
    uint32_t low = 0, high = 0;
    bool trigger = false;
    Body* a = nullptr;
    Body* b = nullptr;
    btVector3 point{0, 0, 0};
    btVector3 normal{0, 0, 0};  // from b toward a
    bool SameAs(const ContactRecord& o) const { return low == o.low && high == o.high && trigger == o.trigger; }
    bool operator<(const ContactRecord& o) const {
        if (low != o.low) return low < o.low;
        if (high != o.high) return high < o.high;
        return trigger < o.trigger;
    }
};

enum class EventKind : uint8_t { TriggerEnter, TriggerExit, CollisionEnter };

struct Event {
    EventKind kind = EventKind::TriggerEnter;
    Ref<Collider> a, b;
    Vector3 point, normal;  // normal from b toward a
    Vector3 velocityA, velocityB;
};

// Bullet's world with predictive contacts turned off: fast bodies in a continuous mode are
// stopped at their time of impact instead, which keeps bounces at full strength and makes the
// impact an ordinary contact of the next step.
class WorldImpl;

class DynamicsWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    // Brings Bullet's view of an object that stays in the world up to date with its collision
    // flags, as removing and adding it again would, but keeping its broadphase proxy (removing
    // frees the proxy and its tree nodes, adding makes new ones): whether the world integrates
    // it, and the filter group that continuous sweeps go by.
    void Reclassify(btRigidBody& body) {
        const int at = m_nonStaticRigidBodies.findLinearSearch(&body);
        const bool listed = at < m_nonStaticRigidBodies.size();
        if (!body.isStaticObject() && !listed)
            m_nonStaticRigidBodies.push_back(&body);
        else if (body.isStaticObject() && listed)
            m_nonStaticRigidBodies.removeAtIndex(at);
        if (btBroadphaseProxy* proxy = body.getBroadphaseHandle()) {
            const bool dynamic = !body.isStaticOrKinematicObject();
            proxy->m_collisionFilterGroup =
                dynamic ? int(btBroadphaseProxy::DefaultFilter) : int(btBroadphaseProxy::StaticFilter);
            proxy->m_collisionFilterMask = dynamic ? int(btBroadphaseProxy::AllFilter)
                                                   : int(btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        }
    }

    // Bullet refreshes the box of every awake object each step. Only dynamic bodies move inside
    // a step; every other pose change (a synced object, a character move, a rebuild) refreshes
    // its box on the spot. So an awake body that is not dynamic, and whose box is still the one
    // last given, is only kept in the broadphase's moving set, as the refresh would have done,
    // without recomputing anything there. Boxes, tree and pair lists end as Bullet's own refresh
    // leaves them.
    void updateAabbs() override;
    // The objects awake, kept by WorldImpl; null: every object is looked at, Bullet's way.
    AwakeList* awakeObjects = nullptr;
    // Refreshes the boxes of dynamic bodies, finding their pairs among the resting boxes
    // without Bullet's walk where it can (see WorldImpl::RefreshDynamicBox); null: Bullet's own
    // refresh.
    WorldImpl* dynamicBoxes = nullptr;
    // Refreshes of unchanged boxes skipped since the world began, for tests and benchmarks.
    uint64_t SkippedRefreshes() const { return skippedRefreshes; }
    // Off: Bullet's own refresh of every awake box, which the shortcut is compared with.
    bool skipUnchangedBoxes = true;

    // Bullet gives each kinematic body the velocity of its last move by looking at every
    // object of the world; only the kinematic ones listed here are looked at (the world's
    // moving bodies, kept by WorldImpl; null: every object, Bullet's own way).
    void saveKinematicState(btScalar timeStep) override;
    const std::vector<Body*>* kinematicCandidates = nullptr;
    // Islands and the solver only ever move dynamic bodies: with none in the world (the
    // projectiles between volleys) and no joints they have nothing to do and are skipped.
    void calculateSimulationIslands() override;
    void solveConstraints(btContactSolverInfo& solverInfo) override;
    // Off: islands and the solver every step, Bullet's own way, which the skip is compared with.
    bool skipIdleSolver = true;
    // Steps whose islands and solver were skipped, for tests and benchmarks.
    uint64_t IdleSolverSteps() const { return idleSolverSteps; }

protected:
    void createPredictiveContacts(btScalar) override {}

private:
    void RefreshBox(btCollisionObject& o, btDbvtBroadphase& broadphase, const btVector3& threshold);
    bool Idle() const { return skipIdleSolver && m_nonStaticRigidBodies.size() == 0 && m_constraints.size() == 0; }
    uint64_t skippedRefreshes = 0;
    uint64_t idleSolverSteps = 0;
};

struct SweepHit {
    float fraction = 1;
    btVector3 point{0, 0, 0};
    btVector3 normal{0, 1, 0};
    Body* body = nullptr;
};

class WorldImpl {
public:
    explicit WorldImpl(Runtime& runtime);
    ~WorldImpl();

    Runtime& runtime;

    // ---- Colliders and bodies ----
    void Enqueue(Collider& collider);
    void Unregister(Collider& collider);
    void ColliderDestroyed(Collider& collider);
    void MarkDirty(Body& body);
    void MaterialChanged(Collider& collider);
    void RigidbodyKindChanged(Rigidbody& rigidbody);
    void RigidbodySettingsChanged(Rigidbody& rigidbody);
    void RigidbodyDestroyed(Rigidbody& rigidbody);
    size_t BodyCount() const { return bodies.size(); }

    void Sync();
    void EnsureSynced();
    void Step(float dt);
    // Brings movingBodies up to date with the bodies in the world.
    void RefreshMovingBodies();

    // ---- Filters ----
    bool LayersMeet(int a, int b) const {
        return a >= 0 && a < 32 && b >= 0 && b < 32 && ((layerMeets[static_cast<size_t>(a)] >> b) & 1u) != 0;
    }
    void SetLayersMeet(int a, int b, bool meet);
    void SetLayerMatrix(const std::array<uint32_t, 32>& meets);
    bool Ignored(const Collider& a, const Collider& b) const;
    void SetIgnored(Collider& a, Collider& b, bool ignore);
    // Whether Bullet should look at the pair at all.
    bool PairMeets(const Body& a, const Body& b) const;
    // Whether the character mover `self` is stopped by `other`.
    bool MoverMeets(const Body& self, const Body& other) const;

    // ---- Queries ----
    std::optional<RaycastHit> Raycast(Vector3 origin, Vector3 direction, float maxDistance, uint32_t mask,
                                      bool hitTriggers);
    size_t OverlapSphere(Vector3 center, float radius, std::vector<Collider*>& results, uint32_t mask,
                         bool hitTriggers);
    // The closest hit of a ray, or of a convex shape swept from one pose to another, reported
    // into `cb` exactly as Bullet's dynamics.rayTest / convexSweepTest would report it, but
    // finding the static colliders through trees of their own (see StaticShapeTree) and the
    // others one by one. `cb` is a fresh closest-hit callback that refuses bodies out of the
    // world; `triggers`: whether it may accept a trigger.
    void RayTest(const btVector3& from, const btVector3& to, btCollisionWorld::ClosestRayResultCallback& cb,
                 bool triggers);
    void ConvexSweepTest(const btConvexShape& shape, const btTransform& from, const btTransform& to,
                         btCollisionWorld::ClosestConvexResultCallback& cb, bool triggers,
                         btScalar allowedPenetration = 0);
    // Off: Bullet's own walk of its broadphase, which the trees are compared with.
    bool staticCastTrees = true;
    // Tells the casts' grid that a body's pose or broadphase box may have changed outside
    // Bullet's own box refresh (the character mover refreshes its box by hand; a step moves
    // dynamic bodies after refreshing their boxes).
    void CastBoxChanged(Body& body);

    // ---- Character mover ----
    CollisionFlags MoveCharacter(CharacterController& mover, Vector3 displacement,
                                 std::array<CharacterController::HitRecord, CharacterController::MaxHitsPerMove>& hits,
                                 int& hitCount);
    bool Sweep(Body& self, const btConvexShape& shape, const btVector3& from, const btVector3& to, SweepHit& hit);
    btVector3 Depenetrate(Body& self, btVector3 position);
    // The shortcut for a level move over flat ground (see PhysicsWorld::SetFlatGroundMover):
    // false, having changed nothing, when the move is not one it can make exactly.
    bool MoveOnFlatGround(CharacterController& mover, Body& self, btVector3 start, Vector3 displacement,
                          std::array<CharacterController::HitRecord, CharacterController::MaxHitsPerMove>& hits,
                          int& hitCount, CollisionFlags& flags, btVector3& end);
    bool flatGroundMover = true;
    uint64_t flatGroundMoves = 0;  // moves the shortcut made, since the world began
    // Puts the mover's object and body where the move ended.
    void Place(CharacterController& mover, Body& self, Vector3 hostStart, Vector3 moved);
    // Refreshes a mover's broadphase box after a move, as Bullet's own refresh would.
    void RefreshMoverBox(Body& self);
    // After a refresh that moved the mover's leaf, Bullet walks its tree of resting boxes (the
    // static colliders and whatever has not moved for two steps) for pairs. The same boxes are
    // found here in a grid of the static colliders' boxes and a short list of the others; what
    // the walk does with them (the pairs it adds, the count of boxes met) is done alike. False,
    // having changed nothing, when only the walk can tell (two new pairs: their order is the
    // walk's).
    bool SeekRestingPairs(btDbvtProxy& proxy);
    // Bullet's box refresh of a dynamic body in the step (btCollisionWorld::updateSingleAabb:
    // its box over the step's motion, then the broadphase's setAabb), with the pairs among the
    // resting boxes found by SeekRestingPairs where it can tell them.
    void RefreshDynamicBox(Body& body);
    uint64_t dynamicBoxSearches = 0;  // refreshes whose resting pairs were found without the walk, for tests
    bool RefreshRestingSet();
    // Whether the grid stands for this body's resting box: its box has not changed since.
    bool InRestingGrid(const Body& body, const btDbvtProxy& proxy) const {
        return body.restingGridStamp == restingGridGeneration && body.restingLow == proxy.m_aabbMin &&
               body.restingHigh == proxy.m_aabbMax;
    }
    bool restingSearch = true;  // off: Bullet's walk after every refresh, which it is compared with
    FootprintGrid restingStatics;
    uint32_t restingGridGeneration = 1, restingListGeneration = 1;
    uint64_t freedBodies = 0, restingFreed = 0;
    int restingSetPid = 0;
    bool restingGridBuilt = false, restingKnown = false;
    // More resting proxies than this outside the grid, and the grid is built again.
    static constexpr size_t MaxRestingOthers = 64;
    std::vector<btDbvtProxy*> restingOthers;  // resting proxies not in the grid (or that were, since the last full look)
    std::vector<btDbvtProxy*> recentProxies;  // the broadphase's moving set at the last look
    uint64_t restingSearches = 0, restingWalks = 0;  // since the world began, for tests

    // What a level move meets, seen from above: a core rectangle (a point for round shapes)
    // grown by `round`, upright between `low` and `high`. Boxes are grown by their margin, as
    // Bullet rounds their edges.
    struct FlatShape {
        Body* body = nullptr;
        float x = 0, z = 0;    // centre of the core
        float ux = 1, uz = 0;  // the core's first axis in the ground plane
        float vx = 0, vz = 1;  // its second axis
        float halfU = 0, halfV = 0;
        float round = 0;
        float low = 0, high = 0;
        float top = 0;  // for a floor: the height of its flat top
    };

    btTransform BodyTransform(const Body& body, Vector3 position, Quaternion rotation) const;

    // Told when a body joined or was rebuilt, left, or moved while static; `wasSolidStatic`:
    // it was a static non-trigger collider before. The mover's grid of static footprints is
    // built again at the next move when a static collider it stops at changed.
    // `wasStaticTrigger`: it was a static trigger before (the casts' tree of static triggers).
    void BodyChanged(const Body& body, bool wasSolidStatic, bool wasStaticTrigger = false) {
        if (wasSolidStatic || (body.kind == BodyKind::Static && !body.trigger)) ++staticsVersion;
        if (wasStaticTrigger || (body.kind == BodyKind::Static && body.trigger)) ++staticTriggersVersion;
        ++bodiesVersion;
        castGrid.Changed(body);
    }
    // Told just before a body and its broadphase proxy are freed.
    void BodyFreed() { ++freedBodies; }

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    CastGrid castGrid;  // declared before the broadphase that tells it of every box
    CastBroadphase broadphase{castGrid};
    btSequentialImpulseConstraintSolver solver;

private:
    struct PairFilter : btOverlapFilterCallback {
        WorldImpl* world = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
    };

    void Rebuild(Body& body);
    void Park(Body& body);
    void Free(Body& body);
    // Bullet's pairs of a body: dropped with their contacts, found again where boxes overlap.
    void DropPairs(Body& body);
    void FindPairs(Body& body);
    void FindPair(Body& a, Body& b);
    void ApplyRigidbodySettings(Body& body);
    void TakeMaterial(Body& body);
    void WriteBack();
    void ScanContacts();
    void StopFastBodies();
    void AddSweptContacts();
    void DeliverEvents();
    void Deliver(const Event& event);
    void NotifyTrigger(Collider& self, Collider& other, bool enter);
    void NotifyCollision(Collider& self, Collider& other, Vector3 point, Vector3 normal, Vector3 relativeVelocity);

    std::vector<std::unique_ptr<Body>> bodies;  // in the simulation
    std::vector<std::unique_ptr<Body>> parked;  // of disabled colliders, kept for their return
    PairFilter filter;

public:
    // Declared after the bodies so it goes first: Bullet's world lets go of its objects while
    // they still exist.
    DynamicsWorld dynamics;

private:
    std::vector<Ref<Collider>> pending;
    uint32_t nextSerial = 1;
    std::array<uint32_t, 32> layerMeets{};
    std::vector<std::pair<uint64_t, uint64_t>> ignoredPairs;  // collider instance ids, sorted
    std::vector<ContactRecord> touching, scanned, swept;
    std::vector<Event> events;
    uint64_t lastSyncFrame = ~0ull;
    bool syncRequested = true;
    bool delivering = false;
    btSphereShape queryShape{1.0f};
    btCollisionObject queryObject;

    // What casts look at: the static solids and the static triggers in a tree each, built again
    // at the first cast after one of them joined, changed, moved or left; the bodies that move,
    // in castGrid, whose members are looked over at the first cast after a body joined, changed
    // or left, and whose boxes after each step's broadphase pass.
    template <class Callback, class Narrow>
    void CastThroughTrees(const CastLine& line, Callback& cb, bool triggers, Narrow&& narrow);
    void RefreshCastTrees(bool triggers);
    void BuildCastTree(StaticShapeTree& tree, bool triggers);
    void RefreshCastGrid();
    void LayOutCastGrid();
    StaticShapeTree solidCastTree, triggerCastTree;
    SweepShapeMemo sweepShapes;
    uint64_t solidCastVersion = 0, triggerCastVersion = 0;
    int castGridPid = -1;
    // Where the static solids stand, on the ground plane: the cells cover at least that.
    float castStaticMinX = 0, castStaticMinZ = 0, castStaticMaxX = -1, castStaticMaxZ = -1;

public:
    // Kept between moves so a move allocates nothing.
    std::vector<FlatShape> flatWalls, flatFloors;
    btAlignedObjectArray<const btDbvtNode*> flatStack;

    // What a level move can meet, found without walking the broadphase's tree of resting
    // boxes: the static colliders' footprints in a grid, and the moving bodies that Bullet
    // keeps among its resting boxes (see GatherNear).
    template <class Fn>
    void GatherNear(const Body& self, const btDbvtVolume& volume, Fn&& fn);
    void RefreshStaticFootprints();
    FootprintGrid staticFootprints;
    uint64_t staticsVersion = 1, footprintsVersion = 0;
    uint64_t bodiesVersion = 1, movingVersion = 0;
    uint64_t staticTriggersVersion = 1;
    int restingPid = -1;
    std::vector<Body*> movingBodies;   // in the world and not static
    std::vector<Body*> restingMoving;  // of those, the ones whose box is among Bullet's resting ones
    AwakeList awake;
};

}  // namespace PhysicsDetail
}  // namespace Engine
