// Ray casts and sweeps through the world's own trees of static colliders find exactly what
// Bullet's own walk of its broadphase finds, cast for cast: in a cluttered yard with moving
// bodies, triggers and rotated boxes, for rays that graze a flat top, start inside a box, run
// along a face or have no length, for hits at the very same distance on two colliders, and right
// after colliders join, leave, move or change.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "PhysicsFixture.h"
#include "support/CastComparison.h"

using namespace Engine;
using namespace PhysicsTesting;
using Testing::CastTally;
using Testing::CompareRay;
using Testing::CompareSweep;

namespace {

btTransform Pose(const btVector3& at, const btQuaternion& turn = btQuaternion::getIdentity()) { return btTransform(turn, at); }

class CastTreeTest : public PhysicsTest {
protected:
    // Ground, crates (some tipped over), posts, round stones, grass triggers, walking
    // characters and balls in flight, on a few layers.
    void SetUp() override {
        player = runtime.GetLayers().NameToLayer("Player");
        const int grassLayer = runtime.GetLayers().NameToLayer("Grass");
        Random& random = runtime.GetRandom();
        Box("ground", {0, -0.5f, 0}, {60, 1, 60});
        for (int i = 0; i < 60; ++i) {
            BoxCollider& crate = Box(fmt::format("crate{}", i),
                                     {random.Range(-25.0f, 25.0f), random.Range(0.2f, 2.0f), random.Range(-25.0f, 25.0f)},
                                     {random.Range(0.3f, 3.0f), random.Range(0.3f, 3.0f), random.Range(0.3f, 3.0f)});
            crate.Host().SetRotation(Quaternion::Euler(0, random.Range(0.0f, 90.0f), i % 5 == 0 ? 20.0f : 0.0f));
            statics.push_back(&crate.Host());
        }
        for (int i = 0; i < 20; ++i) {
            SceneObject& post = Object(fmt::format("post{}", i), {random.Range(-25.0f, 25.0f), 1, random.Range(-25.0f, 25.0f)});
            if (i % 2 == 0) {
                auto* c = post.AddComponent<CapsuleCollider>();
                c->SetRadius(random.Range(0.2f, 0.8f));
                c->SetHeight(random.Range(2.0f, 4.0f));
            } else {
                post.AddComponent<SphereCollider>()->SetRadius(random.Range(0.2f, 1.2f));
            }
            statics.push_back(&post);
        }
        for (int i = 0; i < 40; ++i) {
            BoxCollider& grass = Box(fmt::format("grass{}", i),
                                     {random.Range(-25.0f, 25.0f), 0.5f, random.Range(-25.0f, 25.0f)}, {2, 1, 2}, grassLayer);
            grass.SetIsTrigger(true);
            statics.push_back(&grass.Host());
        }
        // Two crates in the very same place, and floor tiles edge to edge: hits at equal distances.
        twins[0] = &Box("twinA", {12.5f, 0.5f, -27}, {1, 1, 1}).Host();
        twins[1] = &Box("twinB", {12.5f, 0.5f, -27}, {1, 1, 1}).Host();
        for (int i = 0; i < 4; ++i) Box(fmt::format("tile{}", i), {-20.0f + 2.0f * static_cast<float>(i), 3.0f, 27.0f}, {2, 0.2f, 2});
        for (int i = 0; i < 8; ++i)
            movers.push_back(&Mover(fmt::format("hero{}", i), {random.Range(-20.0f, 20.0f), 0, random.Range(-20.0f, 20.0f)}, player));
        for (int i = 0; i < 10; ++i)
            Ball(fmt::format("ball{}", i), {random.Range(-20.0f, 20.0f), 1, random.Range(-20.0f, 20.0f)}, 0.3f,
                 {random.Range(-15.0f, 15.0f), 0, random.Range(-15.0f, 15.0f)});
        // A body that can move but sleeps: Bullet keeps its box among the resting ones.
        sleeper = &Box("sleeper", {5, 1, -27}, {1, 2, 1}).Host();
        sleeper->AddComponent<Rigidbody>()->SetIsKinematic(true);
        Steps(1);
        btCollisionObject* object = nullptr;
        const btCollisionObjectArray& objects = Impl().dynamics.getCollisionObjectArray();
        for (int i = 0; i < objects.size(); ++i)
            if (const PhysicsDetail::Body* b = PhysicsDetail::BodyOf(objects[i]); b && &b->collider->Host() == sleeper)
                object = objects[i];
        ASSERT_NE(object, nullptr);
        object->forceActivationState(ISLAND_SLEEPING);
        Steps(3);
        ASSERT_EQ(static_cast<const btDbvtProxy*>(object->getBroadphaseHandle())->stage, btDbvtBroadphase::STAGECOUNT);
    }

    PhysicsDetail::WorldImpl& Impl() { return world.Impl(); }

    // Rays and sweeps from anywhere in the yard, in any direction, of any length.
    void CompareScattered(int count, const std::string& when) {
        Random& random = runtime.GetRandom();
        CastTally tally;
        const btSphereShape ball(0.15f);
        btBoxShape brick(btVector3(0.3f, 0.2f, 0.5f));
        brick.setMargin(0.04f);
        const btCapsuleShape pill(0.4f, 1.0f);
        const btConvexShape* shapes[] = {&ball, &brick, &pill};
        for (int i = 0; i < count; ++i) {
            const Vector3 from{random.Range(-28.0f, 28.0f), random.Range(0.1f, 2.5f), random.Range(-28.0f, 28.0f)};
            Vector3 direction{random.Range(-1.0f, 1.0f), i % 4 == 0 ? random.Range(-0.5f, 0.5f) : 0.0f,
                              random.Range(-1.0f, 1.0f)};
            if (i % 50 == 0) direction = {0, -1, 0};
            const float length = i % 3 == 0 ? PhysicsWorld::Infinity : random.Range(0.5f, 30.0f);
            const uint32_t mask = i % 5 == 0 ? ~(1u << player) : PhysicsWorld::AllLayers;
            const bool triggers = i % 2 == 0;
            const std::string what = fmt::format("{}: ray {}", when, i);
            CompareRay(Impl(), from, direction, length, mask, triggers, tally, what);
            // The sweeps: mostly without turning, as the world's own ones; some turn on the way.
            const btVector3 start = PhysicsDetail::ToBt(from);
            const btVector3 end = start + PhysicsDetail::ToBt(direction.Normalized()) * std::min(length, 12.0f);
            const btQuaternion turn(btVector3(0, 1, 0), random.Range(0.0f, 3.0f));
            const btQuaternion endTurn = i % 7 == 0 ? turn * btQuaternion(btVector3(0, 1, 0), 0.5f) : turn;
            CompareSweep(Impl(), *shapes[i % 3], Pose(start, turn), Pose(end, endTurn), triggers, tally,
                         fmt::format("{}: sweep {}", when, i));
        }
        // The casts met things, not only air.
        EXPECT_GT(tally.rayHits, count / 3) << when;
        EXPECT_GT(tally.sweepHits, count / 3) << when;
    }

    int player = -1;
    std::vector<SceneObject*> statics;
    std::vector<CharacterController*> movers;
    SceneObject* twins[2] = {};
    SceneObject* sleeper = nullptr;
};

TEST_F(CastTreeTest, FindsWhatBulletsWalkFinds) { CompareScattered(3000, "as built"); }

TEST_F(CastTreeTest, FindsWhatBulletsWalkFindsAtTheEdges) {
    CastTally tally;
    const std::vector<float> offsets = {-2e-3f, -1e-3f, -5e-4f, -1e-4f, -1e-5f, 0.0f, 1e-5f, 1e-4f, 5e-4f, 1e-3f,
                                        2e-3f,  0.01f,  0.0199f, 0.02f, 0.0201f, 0.04f, 0.07f, 0.1f};
    // Rays grazing the flat tops of the upright crates, along and across them, and sweeps just
    // above; rays running along a side face.
    for (size_t c = 0; c < 60; ++c) {
        if (c % 5 == 0) continue;  // tipped over: no flat top
        SceneObject& crate = *statics[c];
        const Vector3 size = crate.GetComponent<BoxCollider>()->Size();
        const Vector3 at = crate.Position();
        const float top = at.y + size.y * 0.5f;
        for (float d : offsets) {
            for (int k = 0; k < 4; ++k) {
                const float a = 0.4f * static_cast<float>(k) + 0.1f;
                const Vector3 direction{std::cos(a), k == 3 ? -1e-3f : 0.0f, std::sin(a)};
                const Vector3 from = Vector3{at.x, top + d, at.z} - direction * 4.0f;
                const std::string what = fmt::format("{} top {:+g} dir {}", crate.Name(), d, k);
                CompareRay(Impl(), from, direction, 8.0f, PhysicsWorld::AllLayers, k % 2 == 0, tally, what);
                const btVector3 start = PhysicsDetail::ToBt(from + Vector3{0, 0.15f, 0});
                const btSphereShape ball(0.15f);
                CompareSweep(Impl(), ball, Pose(start), Pose(start + PhysicsDetail::ToBt(direction) * 8.0f), false, tally,
                             what + " sweep");
            }
            const Vector3 side = crate.Right() * (size.x * 0.5f + d);
            CompareRay(Impl(), at + side - crate.Forward() * 4.0f, crate.Forward(), 8.0f, PhysicsWorld::AllLayers, false,
                       tally, fmt::format("{} side {:+g}", crate.Name(), d));
        }
        // From inside the crate, outward and across; a sweep that starts inside and one that
        // does not move at all.
        CompareRay(Impl(), at, {1, 0.2f, 0.3f}, 10.0f, PhysicsWorld::AllLayers, true, tally, crate.Name() + " inside");
        CompareRay(Impl(), at, {0, -1, 0}, 10.0f, PhysicsWorld::AllLayers, false, tally, crate.Name() + " inside down");
        const btSphereShape ball(0.2f);
        const btVector3 centre = PhysicsDetail::ToBt(at);
        CompareSweep(Impl(), ball, Pose(centre), Pose(centre + btVector3(3, 0, 1)), false, tally, crate.Name() + " sweep out");
        CompareSweep(Impl(), ball, Pose(centre), Pose(centre), false, tally, crate.Name() + " sweep still");
        const btVector3 beside = centre + btVector3(size.x + 0.5f, 0, 0);
        CompareSweep(Impl(), ball, Pose(beside), Pose(beside), false, tally, crate.Name() + " sweep still beside");
    }
    // Rays of (almost) no length; down onto the seams between floor tiles; onto the twin crates.
    CompareRay(Impl(), {0, 1, 0}, {1, 0, 0}, 1e-30f, PhysicsWorld::AllLayers, true, tally, "no length");
    CompareRay(Impl(), {0, 1, 0}, {1, 0, 0}, 1e-6f, PhysicsWorld::AllLayers, true, tally, "a micrometre");
    for (int i = 0; i <= 40; ++i) {
        const float x = -21.0f + 0.2f * static_cast<float>(i);
        CompareRay(Impl(), {x, 6, 27}, {0, -1, 0}, 10.0f, PhysicsWorld::AllLayers, false, tally, fmt::format("tiles {}", x));
        CompareRay(Impl(), {x, 6, 28}, {0, -1, 0}, 10.0f, PhysicsWorld::AllLayers, false, tally,
                   fmt::format("tiles edge {}", x));
        CompareRay(Impl(), {x, 3.0f, 23}, {0, 0, 1}, 10.0f, PhysicsWorld::AllLayers, false, tally,
                   fmt::format("tiles edge on {}", x));
        const btSphereShape ball(0.1f);
        const btVector3 above(x, 6, 27);
        CompareSweep(Impl(), ball, Pose(above), Pose(above - btVector3(0, 8, 0)), false, tally, fmt::format("tiles sweep {}", x));
    }
    for (int i = 0; i < 16; ++i) {
        const float a = 0.785f * static_cast<float>(i);
        const Vector3 direction{std::cos(a), 0, std::sin(a)};
        const Vector3 from = (i < 8 ? twins[0] : sleeper)->Position() - direction * 5.0f;
        CompareRay(Impl(), from, direction, 10.0f, PhysicsWorld::AllLayers, false, tally, fmt::format("twins, sleeper {}", i));
        const btSphereShape ball(0.1f);
        const btVector3 start = PhysicsDetail::ToBt(from);
        CompareSweep(Impl(), ball, Pose(start), Pose(start + PhysicsDetail::ToBt(direction) * 10.0f), false, tally,
                     fmt::format("twins sweep {}", i));
    }
    EXPECT_GT(tally.rayHits, tally.rays / 4);
    EXPECT_GT(tally.sweepHits, tally.sweeps / 4);
}

TEST_F(CastTreeTest, FindsWhatBulletsWalkFindsAmongManyMovingBodies) {
    // Past a few dozen, the bodies that move are found through Bullet's tree of moving boxes
    // (and the sleeping one among its resting boxes) instead of one by one.
    Random& random = runtime.GetRandom();
    for (int i = 0; i < 40; ++i)
        Ball(fmt::format("more{}", i), {random.Range(-20.0f, 20.0f), random.Range(0.3f, 2.0f), random.Range(-20.0f, 20.0f)},
             0.2f, {random.Range(-10.0f, 10.0f), 0, random.Range(-10.0f, 10.0f)});
    Steps(2);
    CompareScattered(1500, "many moving");
    CastTally tally;
    for (int i = 0; i < 16; ++i) {
        const float a = 0.39f * static_cast<float>(i);
        const Vector3 direction{std::cos(a), 0, std::sin(a)};
        const Vector3 from = sleeper->Position() - direction * 5.0f;
        CompareRay(Impl(), from, direction, 10.0f, PhysicsWorld::AllLayers, false, tally, fmt::format("sleeper {}", i));
        const btSphereShape ball(0.1f);
        const btVector3 start = PhysicsDetail::ToBt(from);
        CompareSweep(Impl(), ball, Pose(start), Pose(start + PhysicsDetail::ToBt(direction) * 10.0f), false, tally,
                     fmt::format("sleeper sweep {}", i));
    }
    EXPECT_EQ(tally.rayHits, 16);
}

TEST_F(CastTreeTest, FindsWhatBulletsWalkFindsInACrowd) {
    // A crowd of characters walking among balls in flight (fast enough for the world's own
    // sweeps), kinematic bodies moved by their objects (one far wider than a cell), and balls
    // flown off the yard: found through the casts' grid of moving bodies, which every way a box
    // changes must keep up to date, between steps too (the characters move between them, and
    // the bots cast right after).
    Random& random = runtime.GetRandom();
    for (int i = 0; i < 120; ++i)
        movers.push_back(&Mover(fmt::format("crowd{}", i), {random.Range(-24.0f, 24.0f), 0, random.Range(-24.0f, 24.0f)}, player));
    std::vector<Rigidbody*> balls;
    for (int i = 0; i < 80; ++i)
        balls.push_back(&Ball(fmt::format("shot{}", i), {random.Range(-24.0f, 24.0f), random.Range(0.3f, 2.0f), random.Range(-24.0f, 24.0f)},
                              0.15f, {random.Range(-30.0f, 30.0f), 0, random.Range(-30.0f, 30.0f)}, 0,
                              CollisionDetectionMode::ContinuousDynamic));
    std::vector<SceneObject*> away;
    for (int i = 0; i < 3; ++i)
        away.push_back(&Ball(fmt::format("away{}", i), {0, 1, 20}, 0.2f, {static_cast<float>(i - 1) * 60.0f, 0, 400.0f}).Host());
    std::vector<SceneObject*> carts;
    for (int i = 0; i < 6; ++i) {
        BoxCollider& cart = Box(fmt::format("cart{}", i), {random.Range(-20.0f, 20.0f), 1, random.Range(-20.0f, 20.0f)},
                                i == 0 ? Vector3{14, 2, 1} : Vector3{1.5f, 2, 1.5f});
        cart.Host().AddComponent<Rigidbody>()->SetIsKinematic(true);
        carts.push_back(&cart.Host());
    }
    Steps(2);

    // Lanes between characters, as the bots cast them, with and without the characters in the
    // mask, and rays and sweeps from anywhere.
    const auto compareLanes = [&](const std::string& when) {
        CastTally tally;
        for (size_t a = 0; a < movers.size(); a += 3)
            for (size_t b = 0; b < movers.size(); b += 7) {
                const Vector3 from = movers[a]->Host().Position() + Vector3{0, 0.3f, 0};
                Vector3 toward = movers[b]->Host().Position() + Vector3{0, 0.3f, 0} - from;
                const float length = toward.Magnitude();
                if (!(length > 0.01f)) continue;
                const uint32_t mask = (a + b) % 2 == 0 ? ~(1u << player) : PhysicsWorld::AllLayers;
                CompareRay(Impl(), from, toward / length, length, mask, false, tally,
                           fmt::format("{}: lane {}-{}", when, a, b));
            }
        EXPECT_GT(tally.rayHits, tally.rays / 3) << when;
    };
    const auto compareAll = [&](const std::string& when) {
        compareLanes(when);
        CompareScattered(600, when);
        // Along the far balls' paths and onto the wide cart.
        CastTally tally;
        for (int i = 0; i < 3; ++i) {
            const Vector3 at = away[static_cast<size_t>(i)]->Position();
            CompareRay(Impl(), {at.x, at.y, at.z - 30}, {0, 0, 1}, 60, PhysicsWorld::AllLayers, false, tally,
                       fmt::format("{}: behind away{}", when, i));
        }
        // Across the wide cart and the one that jumps, right where they stand now.
        for (int k = -6; k <= 6; ++k)
            for (size_t c = 0; c < 2; ++c)
                CompareRay(Impl(), carts[c]->Position() + Vector3{(c == 0 ? 1.1f : 0.12f) * static_cast<float>(k), 0, -10},
                           {0, 0, 1}, 20, PhysicsWorld::AllLayers, false, tally,
                           fmt::format("{}: onto cart {} at {}", when, c, k));
        EXPECT_GT(tally.rayHits, tally.rays / 3) << when;
    };
    compareAll("a crowd");
    size_t moving = 0;
    const btCollisionObjectArray& objects = Impl().dynamics.getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i)
        if (const PhysicsDetail::Body* b = PhysicsDetail::BodyOf(objects[i]);
            b && b->inWorld && b->kind != PhysicsDetail::BodyKind::Static)
            ++moving;
    EXPECT_EQ(Impl().castGrid.Count(), moving);

    for (int round = 0; round < 8; ++round) {
        const std::string when = fmt::format("round {}", round);
        // The characters walk; the casts come before the next step.
        for (size_t m = 0; m < movers.size(); ++m) {
            const float a = static_cast<float>(m + 3 * round);
            movers[m]->Move({0.4f * std::cos(a), -0.05f, 0.4f * std::sin(a)});
        }
        compareLanes(when + ", characters moved");
        // Kinematic carts moved by their objects, one teleported.
        for (size_t c = 0; c < carts.size(); ++c)
            carts[c]->SetPosition(carts[c]->Position() + Vector3{c == 1 ? 9.0f : 0.3f, 0, 0.2f * static_cast<float>(round)});
        compareAll(when + ", carted");
        // A few characters and balls switched off, others back on.
        for (size_t m = round % 5; m < movers.size(); m += 17) movers[m]->SetEnabled(round % 2 == 0);
        for (size_t b = round % 3; b < balls.size(); b += 11) balls[b]->Host().SetActive(round % 2 != 0);
        compareAll(when + ", switched");
        Steps(1);
        compareAll(when + ", a step later");
    }
    // The far balls flew off the grid on the way.
    EXPECT_GT(Impl().castGrid.OffGrid(), 0u);
}

TEST_F(CastTreeTest, FindsWhatBulletsWalkFindsAfterTheWorldChanged) {
    // Each change is followed by casts within the same frame (the trees built again at the first
    // cast) and after a step with walking characters and flying balls.
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"a crate moved", [this] { statics[3]->SetPosition({0, 1, 0}); }},
        {"a crate turned", [this] { statics[4]->SetRotation(Quaternion::Euler(0, 45, 0)); }},
        {"a post grown", [this] { statics[61]->SetLocalScale({3, 3, 3}); }},
        {"crates switched off",
         [this] {
             for (size_t i = 10; i < 20; ++i) statics[i]->GetComponent<Collider>()->SetEnabled(false);
         }},
        {"crates back on",
         [this] {
             for (size_t i = 10; i < 20; ++i) statics[i]->GetComponent<Collider>()->SetEnabled(true);
         }},
        {"a crate made a trigger", [this] { statics[5]->GetComponent<Collider>()->SetIsTrigger(true); }},
        {"a trigger made solid", [this] { statics[85]->GetComponent<Collider>()->SetIsTrigger(false); }},
        {"a trigger moved", [this] { statics[86]->SetPosition({1, 0.5f, 1}); }},
        {"a crate on the player layer", [this] { statics[6]->SetLayer(player); }},
        {"a crate given a kinematic body", [this] { statics[7]->AddComponent<Rigidbody>()->SetIsKinematic(true); }},
        {"a crate destroyed", [this] { runtime.Destroy(*statics[8]); }},
        {"a new stone", [this] { Object("stone", {1, 0.5f, 1}).AddComponent<SphereCollider>()->SetRadius(2); }},
    };
    for (const Change& c : changes) {
        c.apply();
        CompareScattered(300, c.what);
        for (size_t m = 0; m < movers.size(); ++m) movers[m]->Move({0.1f * std::cos(static_cast<float>(m)), -0.05f, 0.1f});
        Steps(1);
        CompareScattered(300, std::string(c.what) + ", a step later");
    }
}

}  // namespace
