// Over the real canyon arena, during autoplayed matches: the physics world's ray casts and sweeps
// through its own trees of static colliders find, cast for cast, what Bullet's own walk of its
// broadphase finds (the bots' lane rays, rays and sweeps from anywhere in the arena, the flying
// projectiles' own sweeps), and a match played with the trees is the very match played without.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "Character/Character.h"
#include "Managers/GameSystems.h"
#include "Managers/HeadlessMatch.h"
#include "Room/RoomManager.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/services/PlatformServices.h"
#include "engine/ui/UiSystem.h"
#include "support/CastComparison.h"
#include "support/TestSupport.h"

using namespace Development;
using Engine::Vector3;
using Testing::CastTally;

namespace {

btTransform Pose(const btVector3& at) { return btTransform(btQuaternion::getIdentity(), at); }

// Casts a few thousand rays and sweeps both ways over the arena as it stands before this frame.
void CompareOverTheArena(Engine::Runtime& rt, CastTally& tally, int round) {
    auto* world = rt.GetSystem<Engine::PhysicsWorld>();
    ASSERT_NE(world, nullptr);
    Engine::PhysicsDetail::WorldImpl& impl = world->Impl();
    Engine::Random random(static_cast<uint64_t>(1000 + round));
    const uint32_t laneMask = Engine::PhysicsWorld::AllLayers & ~rt.GetLayers().GetMask({"Player", "Projectile"});
    const std::string when = fmt::format("round {}", round);

    // The arena's extent, from its colliders.
    Vector3 low{1e9f, 1e9f, 1e9f}, high{-1e9f, -1e9f, -1e9f};
    for (const Engine::Collider* c : rt.FindObjectsOfType<Engine::Collider>()) {
        if (!c->IsActiveAndEnabled()) continue;
        const Engine::Bounds b = c->Bounds();
        low = {std::min(low.x, b.Min().x), std::min(low.y, b.Min().y), std::min(low.z, b.Min().z)};
        high = {std::max(high.x, b.Max().x), std::max(high.y, b.Max().y), std::max(high.z, b.Max().z)};
    }
    ASSERT_LT(low.x, high.x);

    // Lane rays as the bots cast them: from each character toward each other one, at both sides.
    std::vector<Vector3> standing;
    if (const auto* rooms = rt.FindObjectOfType<Room::RoomManager>())
        for (const auto& c : rooms->Characters)
            if (const Character::Character* ch = c.Get()) standing.push_back(ch->Host().Position());
    ASSERT_GE(standing.size(), 2u);
    for (size_t a = 0; a < standing.size(); ++a)
        for (size_t b = 0; b < standing.size(); ++b) {
            if (a == b) continue;
            Vector3 toward = standing[b] - standing[a];
            toward.y = 0;
            const float length = toward.Magnitude();
            if (!(length > 0.01f)) continue;
            const Vector3 forward = toward / length;
            const Vector3 side = Vector3{forward.z, 0, -forward.x} * 0.45f;
            const Vector3 raised = standing[a] + Vector3{0, 0.3f, 0};
            for (const Vector3 from : {raised - side, raised + side})
                Testing::CompareRay(impl, from, forward, length, laneMask, false, tally, fmt::format("{}: lane {}-{}", when, a, b));
        }

    // Rays and sweeps from anywhere, in any direction, with every mask and trigger rule.
    const btSphereShape ball(0.15f);
    for (int i = 0; i < 1500; ++i) {
        const Vector3 from{random.Range(low.x, high.x), random.Range(0.05f, 3.0f), random.Range(low.z, high.z)};
        Vector3 direction{random.Range(-1.0f, 1.0f), i % 3 == 0 ? random.Range(-0.3f, 0.3f) : 0.0f, random.Range(-1.0f, 1.0f)};
        if (i % 40 == 0) direction = {0, -1, 0};
        const float length = i % 4 == 0 ? Engine::PhysicsWorld::Infinity : random.Range(1.0f, 60.0f);
        const uint32_t mask = i % 2 == 0 ? laneMask : Engine::PhysicsWorld::AllLayers;
        const bool triggers = i % 3 == 1;
        Testing::CompareRay(impl, from, direction, length, mask, triggers, tally, fmt::format("{}: ray {}", when, i));
        if (i % 3 != 0) continue;
        const btVector3 start = Engine::PhysicsDetail::ToBt(from);
        const btVector3 end = start + Engine::PhysicsDetail::ToBt(direction.Normalized()) * std::min(length, 20.0f);
        Testing::CompareSweep(impl, ball, Pose(start), Pose(end), triggers, tally, fmt::format("{}: sweep {}", when, i));
    }

    // Every projectile in flight swept along its path as the world sweeps it, its own shape
    // leaving itself out.
    const btCollisionObjectArray& objects = impl.dynamics.getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) {
        const Engine::PhysicsDetail::Body* body = Engine::PhysicsDetail::BodyOf(objects[i]);
        if (!body || !body->inWorld || body->kind != Engine::PhysicsDetail::BodyKind::Dynamic || !body->btShape ||
            !body->btShape->isConvex())
            continue;
        ++tally.flying;
        const btRigidBody& o = *body->object;
        const btVector3 path = o.getLinearVelocity() * 0.1f;
        const btTransform start = o.getWorldTransform();
        btTransform end = start;
        end.setOrigin(start.getOrigin() + path);
        Testing::CompareSweep(impl, static_cast<const btConvexShape&>(*body->btShape), start, end, false, tally,
                              fmt::format("{}: {} in flight", when, body->collider->Host().Name()), &o);
    }
}

struct Played {
    std::string report;
    CastTally tally;
};

Played Play(const std::filesystem::path& folder, Room::RoomMode mode, bool trees) {
    Engine::Runtime runtime(Testing::RealData(11));
    Testing::InstallGame(runtime, folder);

    Played played;
    int frame = 0;
    Managers::HeadlessMatchOptions match;
    match.Mode = mode;
    match.Seconds = 20;
    match.Autoplay = true;
    match.BeforeMatchFrame = [&](Engine::Runtime& rt) {
        // Both matches cast the same probes, so they stay the same match.
        if (frame % 300 == 30) CompareOverTheArena(rt, played.tally, frame / 300);
        rt.GetSystem<Engine::PhysicsWorld>()->Impl().staticCastTrees = trees;
        ++frame;
    };
    played.report = Managers::HeadlessMatch::Run(runtime, match);
    return played;
}

TEST(CastTreeCanyon, RaysAndSweepsFindWhatBulletsWalkFindsAndTheMatchStaysTheSame) {
    const struct {
        const char* what;
        Room::RoomMode mode;
    } cases[] = {{"deathmatch", Room::RoomMode::Deathmatch}, {"battle royale", Room::RoomMode::BattleRoyale}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Testing::TempDir withFolder, withoutFolder;
        const Played with = Play(withFolder.Path(), c.mode, true);
        const Played without = Play(withoutFolder.Path(), c.mode, false);
        EXPECT_EQ(with.report, without.report);
        // The probes met things, not only air, and some projectiles were caught in flight.
        EXPECT_GT(with.tally.rays, 5000);
        EXPECT_GT(with.tally.rayHits, with.tally.rays / 10);
        EXPECT_GT(with.tally.sweepHits, with.tally.sweeps / 10);
        EXPECT_GT(with.tally.flying, 0);
    }
}

}  // namespace
