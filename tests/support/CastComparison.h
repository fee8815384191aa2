// Casts the same rays and sweeps twice, through the physics world's own trees of static colliders
// and through Bullet's own walk of its broadphase, and compares every result: hit or not, the
// collider, the point, the normal, the distance, to the bit. Header only; its users see Bullet's
// headers (the world's internals).
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/physics/Collider.h"
#include "engine/physics/WorldImpl.h"

namespace Testing {

struct CastTally {
    int rays = 0, rayHits = 0;
    int sweeps = 0, sweepHits = 0;
    int flying = 0;  // sweeps of bodies in flight along their own paths
};

// A sweep's closest hit among the bodies in the world, triggers only when asked, never `self`.
struct SweepProbe : btCollisionWorld::ClosestConvexResultCallback {
    SweepProbe(const btVector3& from, const btVector3& to, bool t, const btCollisionObject* s)
        : ClosestConvexResultCallback(from, to), triggers(t), self(s) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const Engine::PhysicsDetail::Body* b = Engine::PhysicsDetail::BodyOf(o);
        return o != self && b && b->inWorld && (triggers || !b->trigger);
    }
    bool triggers;
    const btCollisionObject* self;
};

inline void CompareRay(Engine::PhysicsDetail::WorldImpl& impl, Engine::Vector3 from, Engine::Vector3 direction,
                       float length, uint32_t mask, bool triggers, CastTally& tally, const std::string& what) {
    impl.staticCastTrees = true;
    const auto ours = impl.Raycast(from, direction, length, mask, triggers);
    impl.staticCastTrees = false;
    const auto bullets = impl.Raycast(from, direction, length, mask, triggers);
    impl.staticCastTrees = true;
    ++tally.rays;
    ASSERT_EQ(ours.has_value(), bullets.has_value()) << what;
    if (!bullets) return;
    ++tally.rayHits;
    EXPECT_EQ(ours->collider, bullets->collider) << what << ": " << ours->collider->Host().Name() << " for "
                                                 << bullets->collider->Host().Name();
    EXPECT_EQ(ours->distance, bullets->distance) << what;
    EXPECT_EQ(ours->point, bullets->point) << what;
    EXPECT_EQ(ours->normal, bullets->normal) << what;
}

inline void CompareSweep(Engine::PhysicsDetail::WorldImpl& impl, const btConvexShape& shape, const btTransform& from,
                         const btTransform& to, bool triggers, CastTally& tally, const std::string& what,
                         const btCollisionObject* self = nullptr) {
    SweepProbe ours(from.getOrigin(), to.getOrigin(), triggers, self);
    SweepProbe bullets(from.getOrigin(), to.getOrigin(), triggers, self);
    impl.staticCastTrees = true;
    impl.ConvexSweepTest(shape, from, to, ours, triggers);
    impl.staticCastTrees = false;
    impl.ConvexSweepTest(shape, from, to, bullets, triggers);
    impl.staticCastTrees = true;
    ++tally.sweeps;
    ASSERT_EQ(ours.hasHit(), bullets.hasHit()) << what;
    if (!bullets.hasHit()) return;
    ++tally.sweepHits;
    const auto name = [](const btCollisionObject* o) {
        const Engine::PhysicsDetail::Body* b = Engine::PhysicsDetail::BodyOf(o);
        return b ? b->collider->Host().Name() : std::string("?");
    };
    EXPECT_EQ(ours.m_hitCollisionObject, bullets.m_hitCollisionObject)
        << what << ": " << name(ours.m_hitCollisionObject) << " for " << name(bullets.m_hitCollisionObject);
    EXPECT_EQ(ours.m_closestHitFraction, bullets.m_closestHitFraction) << what;
    EXPECT_EQ(ours.m_hitPointWorld, bullets.m_hitPointWorld) << what;
    EXPECT_EQ(ours.m_hitNormalWorld, bullets.m_hitNormalWorld) << what;
}

}  // namespace Testing
