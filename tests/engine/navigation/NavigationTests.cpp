// Navigation meshes built from colliders, paths, and the agent that plans them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/Exceptions.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/physics/Bounds.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "support/TestSupport.h"

using namespace Engine;

namespace {

struct Rect {
    float minX, maxX, minZ, maxZ;
    // Horizontal distance from a point to the rectangle (0 inside).
    float Distance(Vector3 p) const {
        const float dx = std::max({minX - p.x, 0.0f, p.x - maxX});
        const float dz = std::max({minZ - p.z, 0.0f, p.z - maxZ});
        return std::hypot(dx, dz);
    }
};

// The closest any point of the path comes to the rectangle.
float Clearance(const std::vector<Vector3>& corners, const Rect& r) {
    float best = 1e9f;
    for (size_t i = 1; i < corners.size(); ++i)
        for (int k = 0; k <= 100; ++k)
            best = std::min(best, r.Distance(Vector3::Lerp(corners[i - 1], corners[i], static_cast<float>(k) / 100)));
    return best;
}

class NavigationTest : public ::testing::Test {
protected:
    Testing::TestRuntime t;
    Runtime& runtime = t.runtime;
    NavigationSystem& nav = runtime.AddSystem<NavigationSystem>(runtime, NavigationSettings{});
    const int ground = runtime.GetLayers().NameToLayer("Ground");

    BoxCollider& Box(const char* name, Vector3 center, Vector3 size, int layer = 0) {
        SceneObject& o = runtime.CreateObject(name);
        o.SetPosition(center);
        o.SetLayer(layer);
        auto* box = o.AddComponent<BoxCollider>();
        box->SetSize(size);
        return *box;
    }
    void Floor(float size = 30) { Box("floor", {0, -0.5f, 0}, {size, 1, size}, ground); }
    static Rect Footprint(Vector3 center, Vector3 size) {
        return {center.x - size.x / 2, center.x + size.x / 2, center.z - size.z / 2, center.z + size.z / 2};
    }
};

TEST_F(NavigationTest, PathGoesAroundTwoObstaclesWithTheAgentsRadiusToSpare) {
    Floor();
    const Vector3 c1{-3, 1, -2}, c2{3, 1, 2}, size{1, 2, 12};
    Box("west", c1, size);
    Box("east", c2, size);
    ASSERT_TRUE(nav.Rebuild());
    EXPECT_LT(nav.LastBuildMilliseconds(), 1000.0);

    const Vector3 from{-8, 0, 0}, to{8, 0, 0};
    const NavMeshPath path = nav.FindPath(from, to);
    ASSERT_TRUE(path.IsValid());
    ASSERT_GE(path.corners.size(), 4u);  // around one end of each wall
    EXPECT_EQ(path.corners.front(), from);
    EXPECT_NEAR(path.corners.back().x, to.x, 0.05f);
    EXPECT_NEAR(path.corners.back().z, to.z, 0.05f);
    const float radius = nav.Settings().AgentRadius;
    EXPECT_GE(Clearance(path.corners, Footprint(c1, size)), radius - 0.1f);
    EXPECT_GE(Clearance(path.corners, Footprint(c2, size)), radius - 0.1f);
    // The way round passes beyond an end of each wall.
    bool aroundWest = false, aroundEast = false;
    for (const Vector3& c : path.corners) {
        aroundWest = aroundWest || (std::fabs(c.x - c1.x) < 1.5f && (c.z > 4 || c.z < -8));
        aroundEast = aroundEast || (std::fabs(c.x - c2.x) < 1.5f && (c.z > 8 || c.z < -4));
    }
    EXPECT_TRUE(aroundWest);
    EXPECT_TRUE(aroundEast);
    EXPECT_GT(path.Length(), 22.0f);
    for (const Vector3& c : path.corners) EXPECT_NEAR(c.y, 0.0f, 0.25f);
}

TEST_F(NavigationTest, UnreachablePointsHaveNoPath) {
    Floor(40);
    // A closed pen around (10, 0, 10), and a big block at (-10, 0, -10).
    Box("penN", {10, 1, 14}, {9, 2, 1});
    Box("penS", {10, 1, 6}, {9, 2, 1});
    Box("penE", {14, 1, 10}, {1, 2, 9});
    Box("penW", {6, 1, 10}, {1, 2, 9});
    Box("block", {-10, 1, -10}, {6, 2, 6});
    ASSERT_TRUE(nav.Rebuild());
    const Vector3 start{0, 0, 0};
    struct Case {
        const char* where;
        Vector3 point;
    };
    const Case cases[] = {
        {"inside the closed pen", {10, 0, 10}},
        {"far off the mesh", {100, 0, 100}},
        {"in the middle of an obstacle", {-10, 0, -10}},
        {"high above the ground", {0, 8, 5}},
    };
    for (const Case& c : cases) {
        NavMeshPath path;
        path.corners.push_back({1, 2, 3});
        EXPECT_FALSE(nav.CalculatePath(start, c.point, path)) << c.where;
        EXPECT_FALSE(path.IsValid()) << c.where;
        EXPECT_TRUE(path.corners.empty()) << c.where;
    }
    // And from inside the pen nothing outside can be reached either.
    EXPECT_FALSE(nav.FindPath({10, 0, 10}, start).IsValid());
    EXPECT_TRUE(nav.FindPath({10, 0, 10}, {11, 0, 11}).IsValid());
}

TEST_F(NavigationTest, EndsNearTheMeshSnapToItAndSamplingFindsTheNearestPoint) {
    Floor(20);
    Box("block", {0, 1, 0}, {4, 2, 4});
    ASSERT_TRUE(nav.Rebuild());
    // Right beside the block (inside the band kept clear of it): the path ends at the band's edge.
    const NavMeshPath path = nav.FindPath({-8, 0, 0}, {-2.3f, 0, 0});
    ASSERT_TRUE(path.IsValid());
    EXPECT_NEAR(path.corners.back().x, -2.5f, 0.25f);

    const auto sampled = nav.SamplePosition({-2.2f, 0.5f, 0}, 1.0f);
    ASSERT_TRUE(sampled.has_value());
    EXPECT_NEAR(sampled->x, -2.5f, 0.25f);
    EXPECT_NEAR(sampled->y, 0.0f, 0.2f);
    EXPECT_FALSE(nav.SamplePosition({0, 0, 0}, 1.0f).has_value());  // inside the block
    EXPECT_FALSE(nav.SamplePosition({-8, 3, 0}, 1.0f).has_value());  // too high above
}

TEST_F(NavigationTest, OnlyStaticSolidCollidersShapeTheMesh) {
    Floor(20);
    // A corridor along x between two walls, crossed by things that must not block it.
    Box("wallN", {0, 1, 2}, {16, 2, 1});
    Box("wallS", {0, 1, -2}, {16, 2, 1});
    Box("mist", {0, 1, 0}, {1, 2, 4}).SetIsTrigger(true);
    SceneObject& crate = Box("crate", {3, 0.5f, 0}, {1, 1, 3}).Host();
    crate.AddComponent<Rigidbody>();
    auto* hero = runtime.CreateObject("hero").AddComponent<CharacterController>();
    hero->Host().SetPosition({-3, 0, 0});
    Box("off", {-5, 1, 0}, {1, 2, 3}).SetEnabled(false);
    ASSERT_TRUE(nav.Rebuild());
    const NavMeshPath path = nav.FindPath({-7, 0, 0}, {7, 0, 0});
    ASSERT_TRUE(path.IsValid());
    EXPECT_NEAR(path.Length(), 14.0f, 0.1f);

    // A kinematic body counts: it is moved by its object, not by physics.
    crate.GetComponent<Rigidbody>()->SetIsKinematic(true);
    ASSERT_TRUE(nav.Rebuild());
    const NavMeshPath detour = nav.FindPath({-7, 0, 0}, {7, 0, 0});
    ASSERT_TRUE(detour.IsValid());
    EXPECT_GT(detour.Length(), 20.0f);  // round the outside of the walls
}

// A crate shot to pieces: the rebuild asked for in its last frame runs after it is gone, once.
TEST_F(NavigationTest, ARequestedRebuildRunsAtTheEndOfTheFrameAfterDestruction) {
    Floor(20);
    Box("wallN", {0, 1, 2}, {16, 2, 1});
    Box("wallS", {0, 1, -2}, {16, 2, 1});
    SceneObject& crate = Box("crate", {0, 1, 0}, {1, 2, 3}).Host();
    ASSERT_TRUE(nav.Rebuild());
    EXPECT_GT(nav.FindPath({-7, 0, 0}, {7, 0, 0}).Length(), 20.0f);  // the corridor is closed
    const uint32_t before = nav.MeshVersion();

    const Bounds where = crate.GetComponent<BoxCollider>()->Bounds();
    runtime.Destroy(crate);
    nav.RequestRebuild(where);
    nav.RequestRebuild(where);
    EXPECT_EQ(nav.MeshVersion(), before);  // nothing happens before the frame ends
    t.Frames(1);
    EXPECT_EQ(nav.MeshVersion(), before + 1);
    EXPECT_NEAR(nav.FindPath({-7, 0, 0}, {7, 0, 0}).Length(), 14.0f, 0.1f);
    t.Frames(1);
    EXPECT_EQ(nav.MeshVersion(), before + 1);  // one request, one build
}

// A large floor is cut into tiles; paths cross their seams, and rebuilding the tiles around a
// removed wall gives the mesh a full rebuild would give.
TEST_F(NavigationTest, PathsCrossTileSeamsAndAPartialRebuildMatchesAFullOne) {
    Floor(60);  // 300 cells a side: five tiles
    SceneObject& wall = Box("wall", {0, 1, 0}, {2, 2, 40}).Host();
    ASSERT_TRUE(nav.Rebuild());
    const Vector3 from{-25, 0, 3}, to{25, 0, -3};
    const NavMeshPath around = nav.FindPath(from, to);
    ASSERT_TRUE(around.IsValid());
    EXPECT_GT(around.Length(), 60.0f);  // round an end of the wall

    const Bounds where = wall.GetComponent<BoxCollider>()->Bounds();
    runtime.Destroy(wall);
    nav.RequestRebuild(where);
    t.Frames(1);
    const NavMeshPath partial = nav.FindPath(from, to);
    const size_t partialPolygons = nav.PolygonCount();
    ASSERT_TRUE(nav.Rebuild());
    const NavMeshPath full = nav.FindPath(from, to);
    ASSERT_TRUE(partial.IsValid());
    EXPECT_NEAR(partial.Length(), Vector3::Distance(from, to), 0.2f);  // straight across every seam
    EXPECT_NEAR(partial.Length(), full.Length(), 0.01f);
    EXPECT_EQ(partialPolygons, nav.PolygonCount());
}

TEST_F(NavigationTest, NoGroundNoMesh) {
    Box("rock", {0, 1, 0}, {2, 2, 2});
    EXPECT_FALSE(nav.Rebuild());
    EXPECT_FALSE(nav.HasMesh());
    EXPECT_FALSE(nav.FindPath({0, 0, 0}, {1, 0, 0}).IsValid());
    EXPECT_FALSE(nav.SamplePosition({0, 0, 0}, 5).has_value());
}

TEST_F(NavigationTest, SpheresAndCapsulesAreObstaclesToo) {
    Floor(20);
    SceneObject& ball = runtime.CreateObject("ball");
    ball.AddComponent<SphereCollider>()->SetRadius(2);
    ASSERT_TRUE(nav.Rebuild());
    const NavMeshPath path = nav.FindPath({-6, 0, 0}, {6, 0, 0});
    ASSERT_TRUE(path.IsValid());
    for (size_t i = 1; i < path.corners.size(); ++i)
        for (int k = 0; k <= 50; ++k) {
            const Vector3 p = Vector3::Lerp(path.corners[i - 1], path.corners[i], static_cast<float>(k) / 50);
            EXPECT_GE(std::hypot(p.x, p.z), 2.0f + nav.Settings().AgentRadius - 0.15f);
        }
}

// Planning again into the same path reuses what the last plan learnt about the mesh (the
// destination's polygon, the polygon under the start); every plan must still be the very plan
// a fresh path gets: a walker wandering across tile seams, polygon edges, a raised step and off
// the mesh, toward destinations that change, are unreachable or lie off the mesh, and on across
// a rebuild that opens a wall and one on another system's mesh.
TEST_F(NavigationTest, PlansIntoAReusedPathAreThePlansOfAFreshOne) {
    Floor(60);
    Box("step", {10, 0.15f, 10}, {8, 0.3f, 8}, ground);  // ground a climb above the floor
    SceneObject& wall = Box("wall", {0, 1, 0}, {2, 2, 40}).Host();
    Box("rock", {-12, 1, -8}, {4, 2, 3});
    Box("pen", {20, 1, -20}, {0.5f, 2, 10});  // with the wall: a corner reached the long way round
    ASSERT_TRUE(nav.Rebuild());
    // Each walk ends heading for its first destination, beside the wall, whose polygons the
    // rebuild replaces.
    const Vector3 destinations[] = {{1.6f, 0, 5}, {25, 0, -3},  {-25, 0, 3}, {10, 0.3f, 10}, {0, 0, 5},  // on the wall
                                    {1.6f, 0, 5}, {-12, 0, -8}, {90, 0, 0},  {14, 0.3f, 6}};
    const auto same = [](const NavMeshPath& a, const NavMeshPath& b) {
        return a.status == b.status && a.corners.size() == b.corners.size() &&
               std::equal(a.corners.begin(), a.corners.end(), b.corners.begin(), [](Vector3 p, Vector3 q) {
                   return std::memcmp(&p, &q, sizeof p) == 0;
               });
    };
    NavMeshPath reused;
    int plans = 0, valid = 0, invalid = 0;
    const auto walk = [&](NavigationSystem& system, const char* stage) {
        Vector3 at{-24, 0, -24};
        for (int step = 0; step < 1480; ++step) {
            // A zigzag with an irrational stride, so it lands on and beside polygon edges.
            at.x = -24 + std::fmod(static_cast<float>(step) * 0.61803f, 48.0f);
            at.z = -24 + static_cast<float>(step) * 0.032f;
            at.y = Footprint({10, 0, 10}, {8, 0, 8}).Distance(at) == 0 ? 0.3f : 0.0f;
            const Vector3 to = destinations[static_cast<size_t>(step / 40) % std::size(destinations)];
            const bool planned = system.CalculatePath(at, to, reused);
            const NavMeshPath fresh = system.FindPath(at, to);
            ASSERT_TRUE(same(reused, fresh)) << stage << ", step " << step << " from " << at.x << ", " << at.z;
            EXPECT_EQ(planned, fresh.IsValid());
            ++plans;
            (planned ? valid : invalid)++;
        }
    };
    walk(nav, "first mesh");
    // The wall opened: a destination that had no way to it now has one.
    const Bounds where = wall.GetComponent<BoxCollider>()->Bounds();
    runtime.Destroy(wall);
    nav.RequestRebuild(where);
    t.Frames(1);
    walk(nav, "rebuilt around the wall");
    // Another system with a mesh of its own, and the path planned on this one.
    Testing::TestRuntime other;
    NavigationSystem& elsewhere = other.runtime.AddSystem<NavigationSystem>(other.runtime, NavigationSettings{});
    SceneObject& floor = other.runtime.CreateObject("floor");
    floor.SetPosition({5, -0.5f, 0});
    floor.SetLayer(other.runtime.GetLayers().NameToLayer("Ground"));
    floor.AddComponent<BoxCollider>()->SetSize({40, 1, 60});
    ASSERT_TRUE(elsewhere.Rebuild());
    walk(elsewhere, "another mesh");
    EXPECT_GT(valid, plans / 2);
    EXPECT_GT(invalid, 100) << "off the mesh and unreachable too";
}

// A chased destination creeps a little between plans, mostly on the polygon it stood on: every
// plan into the reused path is still the plan a fresh path gets, as the destination crosses
// polygon edges, climbs a raised step, runs into a wall and off the mesh, and after a rebuild.
TEST_F(NavigationTest, ACreepingDestinationIsPlannedAsAFreshPathWould) {
    Floor(60);
    Box("step", {10, 0.15f, 10}, {8, 0.3f, 8}, ground);
    SceneObject& wall = Box("wall", {0, 1, 0}, {2, 2, 40}).Host();
    Box("rock", {-12, 1, -8}, {4, 2, 3});
    ASSERT_TRUE(nav.Rebuild());
    const auto same = [](const NavMeshPath& a, const NavMeshPath& b) {
        return a.status == b.status && a.corners.size() == b.corners.size() &&
               std::equal(a.corners.begin(), a.corners.end(), b.corners.begin(),
                          [](Vector3 p, Vector3 q) { return std::memcmp(&p, &q, sizeof p) == 0; });
    };
    NavMeshPath reused;
    int valid = 0, invalid = 0;
    const auto chase = [&](const char* stage) {
        for (int step = 0; step < 1500; ++step) {
            const Vector3 from{-20 + static_cast<float>(step % 7), 0, -20 + static_cast<float>(step / 100)};
            // Creeping 0.07 a step along a wide zigzag, now and then off the floor's edge.
            Vector3 to{-31 + std::fmod(static_cast<float>(step) * 0.07f, 62.0f), 0, 12 * std::sin(static_cast<float>(step) * 0.013f)};
            to.y = Footprint({10, 0, 10}, {8, 0, 8}).Distance(to) == 0 ? 0.3f : 0.0f;
            const bool planned = nav.CalculatePath(from, to, reused);
            const NavMeshPath fresh = nav.FindPath(from, to);
            ASSERT_TRUE(same(reused, fresh)) << stage << ", step " << step << " toward " << to.x << ", " << to.z;
            (planned ? valid : invalid)++;
        }
    };
    chase("first mesh");
    const Bounds where = wall.GetComponent<BoxCollider>()->Bounds();
    runtime.Destroy(wall);
    nav.RequestRebuild(where);
    t.Frames(1);
    chase("rebuilt without the wall");
    EXPECT_GT(valid, 2000);
    EXPECT_GT(invalid, 50) << "on the wall and off the floor";
}

// The system's own polygon search and corner drawing stand in for Detour's: over a floor of many tiles (ways
// that cross tile seams), with walls laid out mirror-wise (ways round either side of nearly one
// length), a pen nobody reaches (partial searches) and points off the mesh, every plan is
// Detour's to the bit: the corners, whether it was cut, the polygons of its way and the next
// polygon a partial search got to. Again after a rebuild that removes the post between the walls.
TEST_F(NavigationTest, TheSystemsOwnSearchPlansDetoursPathsToTheBit) {
    Floor(60);
    Box("north", {0, 1, 7}, {24, 2, 1});
    Box("south", {0, 1, -7}, {24, 2, 1});
    SceneObject& post = Box("post", {0, 1, 0}, {3, 2, 3}).Host();
    Box("penN", {20, 1, 24}, {7, 2, 1});
    Box("penS", {20, 1, 18}, {7, 2, 1});
    Box("penE", {23.5f, 1, 21}, {1, 2, 7});
    Box("penW", {16.5f, 1, 21}, {1, 2, 7});
    ASSERT_TRUE(nav.Rebuild());
    const auto bits = [](Vector3 p) {
        std::array<uint32_t, 3> b{};
        std::memcpy(b.data(), &p, sizeof p);
        return b;
    };
    const auto same = [&](const NavMeshPath& a, const NavMeshPath& b) {
        if (a.status != b.status || a.cut != b.cut || a.corners.size() != b.corners.size()) return false;
        for (size_t i = 0; i < a.corners.size(); ++i)
            if (bits(a.corners[i]) != bits(b.corners[i])) return false;
        return a.hint.startPolygon == b.hint.startPolygon && a.hint.nextPolygon == b.hint.nextPolygon &&
               a.hint.endPolygon == b.hint.endPolygon && (!a.cut || a.hint.corridor == b.hint.corridor);
    };
    int valid = 0, invalid = 0, cut = 0;
    const auto compare = [&](const char* stage) {
        std::vector<Vector3> points;
        for (float x = -29; x <= 29; x += 4.1f)
            for (float z = -29; z <= 29; z += 3.7f) points.push_back({x, 0, z});
        points.push_back({20, 0, 21});   // inside the pen
        points.push_back({0, 0, 0});     // on the post, mirror-wise between the walls
        points.push_back({-12, 0, 0});   // on the walls' axis: two ways round of one length
        points.push_back({12, 0, 0});
        points.push_back({45, 0, 3});    // off the floor
        for (const Vector3& from : points)
            for (size_t k = 0; k < points.size(); k += 3) {
                const Vector3 to = points[(k + static_cast<size_t>(from.x * 7 + from.z * 3 + 400)) % points.size()];
                for (const int corners : {2, 256}) {
                    NavMeshPath detour, own;
                    nav.SetDetourSearch(true);
                    const bool byDetour = nav.CalculatePath(from, to, detour, corners);
                    nav.SetDetourSearch(false);
                    const bool byOwn = nav.CalculatePath(from, to, own, corners);
                    ASSERT_EQ(byDetour, byOwn) << stage << " from " << from.x << ", " << from.z << " to " << to.x << ", " << to.z;
                    ASSERT_TRUE(same(detour, own)) << stage << " from " << from.x << ", " << from.z << " to " << to.x << ", " << to.z;
                    (byOwn ? valid : invalid)++;
                    if (own.cut) ++cut;
                }
            }
    };
    compare("first mesh");
    const Bounds where = post.GetComponent<BoxCollider>()->Bounds();
    runtime.Destroy(post);
    nav.RequestRebuild(where);
    t.Frames(1);
    compare("rebuilt without the post");
    EXPECT_GT(valid, 2000);
    EXPECT_GT(invalid, 300) << "into the pen and off the floor";
    EXPECT_GT(cut, 1000);
}

// A plan asked for its first few corners draws exactly those of the whole plan, and completing
// it later (from wherever its walker stands now) draws the rest of that same plan; a path on a
// mesh rebuilt since cannot be completed.
TEST_F(NavigationTest, ACutPathIsTheStartOfTheWholeAndCompletesToIt) {
    Floor(60);
    Box("wall", {0, 1, 0}, {2, 2, 40});
    Box("rock", {-12, 1, -8}, {4, 2, 3});
    Box("pen", {20, 1, -20}, {0.5f, 2, 10});
    ASSERT_TRUE(nav.Rebuild());
    const auto bits = [](Vector3 p, Vector3 q) { return std::memcmp(&p, &q, sizeof p) == 0; };
    const Vector3 destinations[] = {{25, 0, -22}, {-25, 0, 3}, {1.6f, 0, 5}, {-12, 0, -6}, {90, 0, 0}};
    NavMeshPath cut;
    int cutShort = 0, whole = 0;
    for (int step = 0; step < 400; ++step) {
        const Vector3 at{-24 + std::fmod(static_cast<float>(step) * 0.61803f, 48.0f), 0, -24 + static_cast<float>(step) * 0.12f};
        const Vector3 to = destinations[static_cast<size_t>(step / 20) % std::size(destinations)];
        const int wanted = 2 + step % 3;
        const NavMeshPath full = nav.FindPath(at, to);
        SCOPED_TRACE(testing::Message() << "step " << step << ", " << wanted << " corners from " << at.x << ", " << at.z);
        ASSERT_EQ(nav.CalculatePath(at, to, cut, wanted), full.IsValid());
        if (!full.IsValid()) {
            EXPECT_TRUE(cut.corners.empty());
            continue;
        }
        ASSERT_EQ(cut.corners.size(), std::min(full.corners.size(), static_cast<size_t>(wanted)));
        EXPECT_TRUE(std::equal(cut.corners.begin(), cut.corners.end(), full.corners.begin(), bits));
        EXPECT_EQ(cut.cut, full.corners.size() > static_cast<size_t>(wanted));
        (cut.cut ? cutShort : whole)++;
        // The walker took a step since the plan: the first corner is where it stands.
        const Vector3 now = at + Vector3{0.05f, 0, 0.05f};
        cut.corners.front() = now;
        ASSERT_TRUE(nav.CompletePath(cut));
        EXPECT_FALSE(cut.cut);
        ASSERT_EQ(cut.corners.size(), full.corners.size());
        EXPECT_TRUE(bits(cut.corners.front(), now));
        EXPECT_TRUE(std::equal(cut.corners.begin() + 1, cut.corners.end(), full.corners.begin() + 1, bits));
    }
    EXPECT_GT(cutShort, 100);
    EXPECT_GT(whole, 10) << "plans with no more corners than asked for are whole";

    ASSERT_TRUE(nav.CalculatePath({-20, 0, 0}, {20, 0, 0}, cut, 2));
    ASSERT_TRUE(cut.cut);
    ASSERT_TRUE(nav.Rebuild());
    EXPECT_FALSE(nav.CompletePath(cut)) << "its polygons belong to the mesh before";
}

// ---- The agent ----

class AgentTest : public NavigationTest {
protected:
    void SetUp() override {
        Floor();
        Box("wall", {0, 1, 0}, {1, 2, 10});
        ASSERT_TRUE(nav.Rebuild());
        bot = &runtime.CreateObject("bot");
        bot->SetPosition({-6, 0, 0});
        agent = bot->AddComponent<NavMeshAgent>();
    }
    SceneObject* bot = nullptr;
    NavMeshAgent* agent = nullptr;
};

TEST_F(AgentTest, PlansFromItsOwnPositionAndFollowsItsObject) {
    EXPECT_FALSE(agent->HasPath());
    EXPECT_FLOAT_EQ(agent->RemainingDistance(), 0.0f);
    EXPECT_TRUE(agent->SetDestination({6, 0, 0}));
    EXPECT_FALSE(agent->PathPending());
    EXPECT_EQ(agent->PathStatus(), NavMeshPathStatus::PathComplete);
    EXPECT_EQ(agent->Destination(), Vector3(6, 0, 0));
    ASSERT_GE(agent->Corners().size(), 3u);
    EXPECT_EQ(agent->Corners().front(), bot->Position());
    const float before = agent->RemainingDistance();
    EXPECT_GT(before, 12.0f);
    float length = 0;
    for (size_t i = 1; i < agent->Corners().size(); ++i)
        length += Vector3::Distance(agent->Corners()[i - 1], agent->Corners()[i]);
    EXPECT_FLOAT_EQ(before, length);

    runtime.RunFrames(30);
    EXPECT_EQ(bot->Position(), Vector3(-6, 0, 0));  // planning only

    // The walker steps toward the next corner; the plan starts from where it is now.
    const Vector3 next = agent->Corners()[1];
    const Vector3 step = (next - bot->Position()).Normalized() * 2.0f;
    bot->SetPosition(bot->Position() + Vector3{step.x, 0, step.z});
    EXPECT_EQ(agent->Corners().front(), bot->Position());
    EXPECT_NEAR(agent->RemainingDistance(), before - 2.0f, 0.1f);
}

// Small steps keep the plan, moved to start where the walker stands; it matches a fresh plan
// closely, and the plan is made anew before the walker reaches its next corner.
TEST_F(AgentTest, SmallStepsKeepThePlanUntilTheNextCornerIsNear) {
    ASSERT_TRUE(agent->SetDestination({6, 0, 0}));
    NavMeshPath fresh;
    for (int step = 0; step < 200; ++step) {
        const std::vector<Vector3> corners = agent->Corners();
        ASSERT_GE(corners.size(), 2u);
        EXPECT_EQ(corners.front(), bot->Position());
        ASSERT_TRUE(agent->CalculatePath({6, 0, 0}, fresh));
        ASSERT_EQ(corners.size(), fresh.corners.size()) << "step " << step;
        EXPECT_NEAR(agent->RemainingDistance(), fresh.Length(), 0.05f) << "step " << step;
        EXPECT_GT(Vector3::Distance(corners.front(), corners[1]), 0.0f);
        if (Vector3::Distance(bot->Position(), Vector3{6, 0, 0}) < 0.2f) break;
        const Vector3 dir = (corners[1] - bot->Position()).Normalized();
        bot->SetPosition(bot->Position() + Vector3{dir.x, 0, dir.z} * std::min(0.1f, Vector3::Distance(corners[1], bot->Position())));
    }
    EXPECT_LT(Vector3::Distance(bot->Position(), Vector3{6, 0, 0}), 0.2f) << "the walker follows the kept plan home";
}

// A chased goal creeps every frame: named within a metre of the destination planned for, the
// path and its destination are kept; further off, or once the mesh changed, it is planned anew.
// The walker moving still replans toward the kept destination.
TEST_F(AgentTest, AGoalThatCreptLessThanAMetreKeepsItsPathUntilItMovesFurtherOrTheMeshChanges) {
    struct Case {
        Vector3 goal;
        Vector3 planned;  // the destination the path leads to afterwards
    };
    const Case cases[] = {
        {{6, 0, 0}, {6, 0, 0}},
        {{6.6f, 0, 0}, {6, 0, 0}},     // 0.6 from the planned destination
        {{6.6f, 0, 0.7f}, {6, 0, 0}},  // 0.92
        {{5.1f, 0, 0.3f}, {6, 0, 0}},  // 0.95, the other way
        {{7, 0, 0}, {7, 0, 0}},        // a metre: planned anew
        {{7.5f, 0, 0.5f}, {7, 0, 0}},  // measured from the new destination
        {{8, 0, -4}, {8, 0, -4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.goal.x << ", " << c.goal.z);
        EXPECT_TRUE(agent->SetDestination(c.goal));
        EXPECT_EQ(agent->Destination(), c.planned);
        ASSERT_TRUE(agent->HasPath());
        EXPECT_LT(Vector3::Distance(agent->Corners().back(), c.planned), 0.2f);
    }
    bot->SetPosition({-6, 0, 1});
    ASSERT_TRUE(agent->HasPath());
    EXPECT_EQ(agent->Corners().front(), bot->Position());
    EXPECT_EQ(agent->Destination(), (Vector3{8, 0, -4}));
    EXPECT_LT(Vector3::Distance(agent->Corners().back(), {8, 0, -4}), 0.2f);

    // The gaps at both ends of the wall closed: the kept destination is planned on the new mesh
    // (no way there now), and a goal beside it is planned, not kept.
    Box("capN", {0, 1, 10}, {1, 2, 10});
    Box("capS", {0, 1, -10}, {1, 2, 10});
    ASSERT_TRUE(nav.Rebuild());
    EXPECT_FALSE(agent->SetDestination({8.2f, 0, -4}));
    EXPECT_EQ(agent->Destination(), (Vector3{8.2f, 0, -4}));
    EXPECT_FALSE(agent->HasPath());
    // A destination without a path is never kept: one a step from it is planned.
    EXPECT_FALSE(agent->SetDestination({8.9f, 0, -4}));
    EXPECT_EQ(agent->Destination(), (Vector3{8.9f, 0, -4}));
}

// The walker steers by the next corner, which it reads without the rest of the way being drawn;
// the way read afterwards is the whole plan.
TEST_F(AgentTest, SteersByTheNextCornerOfItsPath) {
    EXPECT_EQ(agent->SteeringTarget(), bot->Position()) << "no path: nowhere else to head";
    ASSERT_TRUE(agent->SetDestination({6, 0, 8}));
    NavMeshPath fresh;
    for (int step = 0; step < 400; ++step) {
        const Vector3 next = agent->SteeringTarget();
        const std::vector<Vector3> corners = agent->Corners();
        ASSERT_GE(corners.size(), 2u);
        EXPECT_EQ(next, corners[1]) << "step " << step;
        ASSERT_TRUE(agent->CalculatePath({6, 0, 8}, fresh));
        EXPECT_LT(Vector3::Distance(corners.back(), fresh.corners.back()), 1e-4f) << "to the destination";
        EXPECT_NEAR(agent->RemainingDistance(), fresh.Length(), 0.05f) << "step " << step;
        if (Vector3::Distance(bot->Position(), Vector3{6, 0, 8}) < 0.2f) break;
        const Vector3 dir = (next - bot->Position()).Normalized();
        bot->SetPosition(bot->Position() + Vector3{dir.x, 0, dir.z} * std::min(0.1f, Vector3::Distance(next, bot->Position())));
    }
    EXPECT_LT(Vector3::Distance(bot->Position(), Vector3{6, 0, 8}), 0.2f) << "steering by it leads home, round the wall";
    agent->ResetPath();
    EXPECT_EQ(agent->SteeringTarget(), bot->Position());
}

TEST_F(AgentTest, UnreachableDestinationLeavesNoPathAndResetForgetsIt) {
    agent->SetStoppingDistance(0.5f);
    EXPECT_FALSE(agent->SetDestination({60, 0, 0}));
    EXPECT_FALSE(agent->HasPath());
    EXPECT_TRUE(agent->Corners().empty());
    EXPECT_FLOAT_EQ(agent->RemainingDistance(), 0.0f);
    EXPECT_FLOAT_EQ(agent->StoppingDistance(), 0.5f);

    EXPECT_TRUE(agent->SetDestination({6, 0, 0}));
    agent->ResetPath();
    EXPECT_FALSE(agent->HasPath());
    bot->SetPosition({-5, 0, 0});
    EXPECT_FALSE(agent->HasPath());  // no destination to plan toward

    NavMeshPath other;
    EXPECT_TRUE(agent->CalculatePath({6, 0, 0}, other));
    EXPECT_EQ(other.corners.front(), bot->Position());
    EXPECT_FALSE(agent->HasPath());
}

TEST_F(AgentTest, RebuiltMeshIsUsedByTheNextRead) {
    ASSERT_TRUE(agent->SetDestination({6, 0, 0}));
    // Close the gaps at both ends of the wall.
    Box("capN", {0, 1, 10}, {1, 2, 10});
    Box("capS", {0, 1, -10}, {1, 2, 10});
    ASSERT_TRUE(nav.Rebuild());
    EXPECT_FALSE(agent->HasPath());
}

TEST(NavigationDataTest, BuiltWhenTheSceneLoadsWithTheProjectSettings) {
    Testing::TestRuntime t{std::filesystem::path(THICKET_TEST_DATA_DIR) / "physics"};
    NavigationSystem& nav = t.runtime.AddSystem<NavigationSystem>(t.runtime);
    EXPECT_FLOAT_EQ(nav.Settings().AgentRadius, 0.4f);
    EXPECT_FLOAT_EQ(nav.Settings().CellSize, 0.25f);
    EXPECT_FLOAT_EQ(nav.Settings().AgentHeight, 2.0f);  // not in the file: the default
    t.runtime.LoadScene("NavArena");
    t.Frames(1);
    ASSERT_TRUE(nav.HasMesh());
    auto* agent = t.runtime.FindObjectOfType<NavMeshAgent>();
    ASSERT_NE(agent, nullptr);
    EXPECT_FLOAT_EQ(agent->StoppingDistance(), 1.5f);
    // Around the rock, and onto the meadow: the second ground layer of the settings.
    EXPECT_TRUE(agent->SetDestination({5, 0, 0}));
    EXPECT_TRUE(agent->SetDestination({0, 0, 16}));
}

TEST(NavigationDataTest, ProjectSettingsAndBadFiles) {
    const auto project = NavigationSettings::Load(std::filesystem::path(THICKET_SOURCE_DATA_DIR) / "ProjectSettings" /
                                                  "Navigation.json");
    EXPECT_FLOAT_EQ(project.AgentRadius, 0.5f);
    EXPECT_FLOAT_EQ(project.AgentHeight, 2.0f);
    EXPECT_EQ(project.GroundLayers, std::vector<std::string>{"Ground"});

    Testing::TempDir dir;
    const char* bad[] = {R"({"agentRadius": -1})", R"({"cellSize": "small"})", R"({"groundLayers": "Ground"})",
                         R"({"agentRadious": 0.5})", R"([])", R"({"maxSlope": 95})"};
    for (const char* text : bad) {
        std::ofstream(dir.Path() / "Navigation.json") << text;
        EXPECT_THROW(NavigationSettings::Load(dir.Path() / "Navigation.json"), DataError) << text;
    }
}

}  // namespace

// ---- The cache of meshes built at scene load ----

namespace {

std::vector<std::filesystem::path> CachedMeshes(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
        if (e.path().extension() == ".navmesh") files.push_back(e.path());
    return files;
}

// One load of the test arena, and what it plans.
struct ArenaLoad {
    bool fromCache = false;
    size_t polygons = 0;
    std::vector<std::vector<Vector3>> paths;
};

ArenaLoad LoadNavArena(const std::filesystem::path& cache) {
    Testing::TestRuntime t{std::filesystem::path(THICKET_TEST_DATA_DIR) / "physics"};
    NavigationSystem& nav = t.runtime.AddSystem<NavigationSystem>(t.runtime);
    nav.SetCacheDirectory(cache);
    t.runtime.LoadScene("NavArena");
    t.Frames(1);
    ArenaLoad load;
    load.fromCache = nav.LastBuildFromCache();
    load.polygons = nav.PolygonCount();
    for (auto [from, to] : {std::pair{Vector3{-5, 0, 0}, Vector3{5, 0, 0}}, {Vector3{0, 0, -5}, Vector3{0, 0, 16}},
                            {Vector3{4, 0, 4}, Vector3{-4, 0, -4}}})
        load.paths.push_back(nav.FindPath(from, to).corners);
    return load;
}

}  // namespace

TEST(NavigationCacheTest, AnArenaLoadedAgainIsReadFromTheCacheAndPlansAsTheBuiltOne) {
    Testing::TempDir cache;
    const ArenaLoad built = LoadNavArena({});  // no cache at all
    ASSERT_GT(built.polygons, 0u);
    for (const auto& p : built.paths) ASSERT_FALSE(p.empty());
    const ArenaLoad first = LoadNavArena(cache.Path() / "navigation");
    EXPECT_FALSE(first.fromCache);
    ASSERT_EQ(CachedMeshes(cache.Path() / "navigation").size(), 1u);
    const ArenaLoad second = LoadNavArena(cache.Path() / "navigation");
    EXPECT_TRUE(second.fromCache);
    for (const ArenaLoad* load : {&first, &second}) {
        EXPECT_EQ(load->polygons, built.polygons);
        EXPECT_EQ(load->paths, built.paths);  // the very same corners
    }
    EXPECT_EQ(CachedMeshes(cache.Path() / "navigation").size(), 1u);
}

TEST(NavigationCacheTest, ADamagedCacheFileIsSaidAndBuiltAgain) {
    Testing::TempDir cache;
    const ArenaLoad built = LoadNavArena(cache.Path());
    const auto files = CachedMeshes(cache.Path());
    ASSERT_EQ(files.size(), 1u);
    const auto file = files.front();
    std::string whole;
    {
        std::ifstream in(file, std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GT(whole.size(), 1000u);
    struct Damage {
        const char* what;
        std::string bytes;
    };
    std::string flipped = whole;
    flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x40);
    std::string otherMagic = whole;
    otherMagic[0] = 'X';
    for (const Damage& d : {Damage{"a byte changed", flipped}, Damage{"cut in half", whole.substr(0, whole.size() / 2)},
                            Damage{"only the header", whole.substr(0, 48)}, Damage{"empty", ""},
                            Damage{"not a mesh file", otherMagic}, Damage{"a byte more", whole + "x"}}) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << d.bytes;
        Testing::LogCapture log;
        const ArenaLoad again = LoadNavArena(cache.Path());
        EXPECT_FALSE(again.fromCache) << d.what;
        EXPECT_TRUE(log.Contains("is not usable")) << d.what;
        EXPECT_EQ(again.paths, built.paths) << d.what;
        // Written whole again, and read back next time.
        EXPECT_TRUE(LoadNavArena(cache.Path()).fromCache) << d.what;
    }
}

TEST_F(NavigationTest, AChangedArenaIsBuiltAfreshAndGameplayRebuildsCacheNothing) {
    Testing::TempDir cache;
    nav.SetCacheDirectory(cache.Path());
    Floor();
    BoxCollider& wall = Box("wall", {0, 1, 0}, {1, 2, 20});
    nav.SceneLoaded(runtime.ActiveScene());
    EXPECT_FALSE(nav.LastBuildFromCache());
    const Vector3 from{-8, 0, 0}, to{8, 0, 0};
    const float around = nav.FindPath(from, to).Length();
    nav.SceneLoaded(runtime.ActiveScene());
    EXPECT_TRUE(nav.LastBuildFromCache());
    EXPECT_FLOAT_EQ(nav.FindPath(from, to).Length(), around);

    // The wall moved: another arena, never the old mesh.
    wall.Host().SetPosition({0, 1, 8});
    nav.SceneLoaded(runtime.ActiveScene());
    EXPECT_FALSE(nav.LastBuildFromCache());
    EXPECT_LT(nav.FindPath(from, to).Length(), around - 1.0f);
    EXPECT_EQ(CachedMeshes(cache.Path()).size(), 2u);

    // Changes during play (a prop broken) are not kept.
    runtime.Destroy(wall.Host());
    nav.RequestRebuild();
    t.Frames(1);
    ASSERT_TRUE(nav.Rebuild());
    EXPECT_FALSE(nav.LastBuildFromCache());
    EXPECT_EQ(CachedMeshes(cache.Path()).size(), 2u);
}

// ---- The cache of tiles rebuilt during play ----

namespace {

std::vector<std::filesystem::path> CachedTiles(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
        if (e.path().extension() == ".navtile") files.push_back(e.path());
    return files;
}

// A floor of several tiles with a wall and a post beside it, and the wall broken in play: what
// the rebuilt mesh plans.
struct BrokenWall {
    size_t tilesFromCache = 0;
    size_t polygons = 0;
    std::vector<std::vector<Vector3>> paths;
};

BrokenWall BreakWall(const std::filesystem::path& cache, float postZ = 5) {
    Testing::TestRuntime t;
    Runtime& runtime = t.runtime;
    NavigationSystem& nav = runtime.AddSystem<NavigationSystem>(runtime, NavigationSettings{});
    nav.SetCacheDirectory(cache);
    const auto box = [&](const char* name, Vector3 center, Vector3 size, int layer) -> SceneObject& {
        SceneObject& o = runtime.CreateObject(name);
        o.SetPosition(center);
        o.SetLayer(layer);
        o.AddComponent<BoxCollider>()->SetSize(size);
        return o;
    };
    box("floor", {0, -0.5f, 0}, {60, 1, 60}, runtime.GetLayers().NameToLayer("Ground"));
    box("rock", {-12, 1, -8}, {4, 2, 3}, 0);
    box("post", {3, 1, postZ}, {1, 2, 1}, 0);
    SceneObject& wall = box("wall", {0, 1, 0}, {2, 2, 40}, 0);
    EXPECT_TRUE(nav.Rebuild());
    const Bounds where = wall.GetComponent<BoxCollider>()->Bounds();
    runtime.Destroy(wall);
    nav.RequestRebuild(where);
    t.Frames(1);
    BrokenWall broken;
    broken.tilesFromCache = nav.TilesRebuiltFromCache();
    broken.polygons = nav.PolygonCount();
    for (auto [from, to] : {std::pair{Vector3{-25, 0, 3}, Vector3{25, 0, -3}}, {Vector3{-20, 0, -20}, Vector3{20, 0, 20}},
                            {Vector3{-14, 0, -12}, Vector3{6, 0, postZ}}})
        broken.paths.push_back(nav.FindPath(from, to).corners);
    return broken;
}

}  // namespace

// A prop broken again in another match finds the tiles it changed in the cache folder, and the
// mesh read back plans the very corners of the built one; a tile whose geometry differs (the
// post beside the wall elsewhere) is never served the cached one.
TEST(NavigationTileCacheTest, TilesRebuiltInPlayAreReadBackForTheSameGeometryAndPlanAsBuilt) {
    Testing::TempDir cache;
    const BrokenWall built = BreakWall({});  // no cache at all
    ASSERT_GT(built.polygons, 0u);
    for (const auto& p : built.paths) ASSERT_GE(p.size(), 2u);
    EXPECT_EQ(built.tilesFromCache, 0u);

    const BrokenWall first = BreakWall(cache.Path());
    EXPECT_EQ(first.tilesFromCache, 0u);
    const size_t tiles = CachedTiles(cache.Path()).size();
    EXPECT_GE(tiles, 2u) << "the wall spans more than one tile";
    const BrokenWall second = BreakWall(cache.Path());
    EXPECT_EQ(second.tilesFromCache, tiles);
    for (const BrokenWall* b : {&first, &second}) {
        EXPECT_EQ(b->polygons, built.polygons);
        EXPECT_EQ(b->paths, built.paths);  // the very same corners
    }
    EXPECT_EQ(CachedTiles(cache.Path()).size(), tiles);

    const BrokenWall moved = BreakWall(cache.Path(), -6);
    EXPECT_LT(moved.tilesFromCache, tiles) << "the post's tiles are built, not read";
    const BrokenWall movedBuilt = BreakWall({}, -6);
    EXPECT_NE(movedBuilt.paths, built.paths);
    EXPECT_EQ(moved.paths, movedBuilt.paths);
    EXPECT_EQ(moved.polygons, movedBuilt.polygons);
}

TEST(NavigationTileCacheTest, ADamagedTileFileIsSaidBuiltAgainAndReplaced) {
    Testing::TempDir cache;
    const BrokenWall built = BreakWall(cache.Path());
    const auto files = CachedTiles(cache.Path());
    ASSERT_FALSE(files.empty());
    std::string whole;
    {
        std::ifstream in(files.front(), std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GT(whole.size(), 56u);
    std::string flipped = whole, otherKey = whole, otherMagic = whole;
    flipped[whole.size() - 1] = static_cast<char>(flipped[whole.size() - 1] ^ 0x40);
    otherKey[8] = static_cast<char>(otherKey[8] ^ 1);
    otherMagic[0] = 'X';
    const struct {
        const char* what;
        std::string bytes;
    } damages[] = {{"a byte changed", flipped},          {"cut short", whole.substr(0, whole.size() - 1)},
                   {"only half the header", whole.substr(0, 20)}, {"empty", ""},
                   {"another tile's key", otherKey},      {"not a tile file", otherMagic},
                   {"a byte more", whole + "x"}};
    for (const auto& d : damages) {
        std::ofstream(files.front(), std::ios::binary | std::ios::trunc) << d.bytes;
        Testing::LogCapture log;
        const BrokenWall again = BreakWall(cache.Path());
        EXPECT_TRUE(log.Contains("is not usable")) << d.what;
        EXPECT_EQ(again.tilesFromCache, files.size() - 1) << d.what;
        EXPECT_EQ(again.polygons, built.polygons) << d.what;
        EXPECT_EQ(again.paths, built.paths) << d.what;
        // Written whole again, and read back next time.
        EXPECT_EQ(BreakWall(cache.Path()).tilesFromCache, files.size()) << d.what;
    }
}
