// The DM_Canyon arena template (data/Resources/Arenas/Canyon): its parts, a closed perimeter,
// cover at every spawn point, and a navigation mesh on which every spawn point, gem and patch
// of open ground is reachable from every other: no pockets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Environment/DestroyableObject.h"
#include "Environment/Grass.h"
#include "Environment/InvisibilityZone.h"
#include "Environment/Zone.h"
#include "Environment/ZoneManager.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "support/TestSupport.h"

using namespace Engine;

namespace {

constexpr float HalfSize = 40;  // the floor inside the walls is 80 x 80 around the origin
constexpr float ShotHeight = 1.1f;  // about where a character's weapon holds its muzzle

class ArenaTest : public ::testing::Test {
protected:
    ArenaTest() {
        physics = &t.runtime.AddSystem<PhysicsWorld>(t.runtime);
        nav = &t.runtime.AddSystem<NavigationSystem>(t.runtime);
        arena = &t.runtime.Instantiate(t.runtime.Resources().RequireTemplate("Arenas\\Canyon"));
        t.Frames(1);
        built = nav->Rebuild();  // as when the match scene has loaded
        for (SceneObject* s : t.runtime.FindObjectsWithTag("SpawnPoint")) spawns.push_back(s->Position());
    }
    std::vector<SceneObject*> Named(const char* name) {
        std::vector<SceneObject*> found;
        arena->ForEachInTree([&](SceneObject& o) {
            if (o.Name() == name) found.push_back(&o);
        });
        return found;
    }
    uint32_t NotGround() { return ~(1u << t.runtime.GetLayers().NameToLayer("Ground")); }
    // A ray at the height where shots fly, stopped by walls, rocks and props (not by the floor).
    std::optional<RaycastHit> Chest(Vector3 from, Vector3 direction, float distance) {
        return physics->Raycast({from.x, ShotHeight, from.z}, direction, distance, NotGround(), QueryTriggerInteraction::Ignore);
    }
    // Whether rock or a prop stands on this spot of the floor.
    bool UnderRock(Vector3 p) {
        std::vector<Collider*> found;
        return physics->OverlapSphere({p.x, 0.3f, p.z}, 0.05f, found, NotGround(), QueryTriggerInteraction::Ignore) > 0;
    }

    Testing::TestRuntime t{THICKET_SOURCE_DATA_DIR};
    PhysicsWorld* physics = nullptr;
    NavigationSystem* nav = nullptr;
    SceneObject* arena = nullptr;
    bool built = false;
    std::vector<Vector3> spawns;
};

TEST_F(ArenaTest, TheArenaHoldsItsParts) {
    // The grass is many small tufts, counted apart from the rest.
    size_t objects = 0, grassObjects = 0;
    arena->ForEachInTree([&](SceneObject& o) {
        bool inGrass = false;
        for (const SceneObject* up = &o; up && !inGrass; up = up->Parent()) inGrass = up->Name() == "GrassPatch";
        ++(inGrass ? grassObjects : objects);
    });
    EXPECT_LT(objects, 400u) << "keep the arena light";
    EXPECT_LT(grassObjects, 1400u) << "and its grass";

    // A dozen spawn points, each with its marker, spread over the floor.
    auto points = t.runtime.FindObjectsWithTag("SpawnPoint");
    ASSERT_EQ(points.size(), 12u);
    for (SceneObject* s : points) {
        auto* marker = s->GetComponent<MeshRenderer>();
        ASSERT_NE(marker, nullptr) << "the room manager hides the marker of each spawn point";
        EXPECT_TRUE(marker->Enabled());
        EXPECT_FLOAT_EQ(s->Position().y, 0.0f);
        EXPECT_LT(std::max(std::fabs(s->Position().x), std::fabs(s->Position().z)), HalfSize - 2);
    }
    float closest = 1e9f;
    for (size_t i = 0; i < spawns.size(); ++i)
        for (size_t j = i + 1; j < spawns.size(); ++j) closest = std::min(closest, Vector3::Distance(spawns[i], spawns[j]));
    EXPECT_GT(closest, 10.0f) << "a character on one spawn point must leave the others free";

    // Places for the gems, which the pickup manager fills: plain positions.
    auto gems = Named("GemSpot");
    EXPECT_GE(gems.size(), 8u);
    for (SceneObject* g : gems) EXPECT_EQ(g->ComponentCount(), 0u) << "a gem spot is a plain position";

    // Breakable cover and the sun.
    int crates = 0, barrels = 0;
    for (auto* prop : arena->GetComponentsInChildren<Development::Environment::DestroyableObject>()) {
        EXPECT_TRUE(prop->Host().CompareTag("DestroyableObject"));
        crates += prop->Host().Name() == "Crate";
        barrels += prop->Host().Name() == "Barrel";
    }
    EXPECT_GE(crates, 6);
    EXPECT_GE(barrels, 6);
    EXPECT_EQ(arena->GetComponentsInChildren<Light>().size(), 1u);
}

// Rock all round: from every step along the edge of the floor, a ray toward the outside meets
// rock before it leaves the floor, and that rock stands 3 to 4.5 units high.
TEST_F(ArenaTest, RockWallsCloseTheFloorAllRound) {
    const int layerGround = t.runtime.GetLayers().NameToLayer("Ground");
    const float inset = HalfSize - 3;
    for (const Vector3 out : {Vector3{0, 0, 1}, Vector3{0, 0, -1}, Vector3{1, 0, 0}, Vector3{-1, 0, 0}})
        for (float along = -inset; along <= inset; along += 1.0f) {
            const Vector3 side{out.z, 0, -out.x};
            const Vector3 from = out * inset + side * along;
            if (UnderRock(from)) continue;  // a corner already filled with rock
            auto hit = Chest(from, out, 8.0f);
            ASSERT_TRUE(hit) << "a gap in the wall behind " << from.x << ", " << from.z;
            const Vector3 p = hit->point;
            EXPECT_LE(std::max(std::fabs(p.x), std::fabs(p.z)), HalfSize + 1.0f) << "the wall stands at the edge";
            EXPECT_NE(hit->collider->Host().Layer(), layerGround);
            // Its height: a ray straight down from above, just behind the face.
            const Vector3 top = p + out * 0.3f + Vector3{0, 10, 0};
            auto down = physics->Raycast(top, {0, -1, 0}, 10.0f, PhysicsWorld::AllLayers, QueryTriggerInteraction::Ignore);
            ASSERT_TRUE(down);
            EXPECT_GE(down->point.y, 3.0f) << "behind " << from.x << ", " << from.z;
            EXPECT_LE(down->point.y, 4.5f);
        }
}

TEST_F(ArenaTest, EverySpawnPointHasCoverWithinAFewSteps) {
    ASSERT_TRUE(built);
    for (Vector3 s : spawns) {
        bool covered = false;
        for (int k = 0; k < 32 && !covered; ++k) {
            const float a = 2.0f * 3.14159265f * static_cast<float>(k) / 32.0f;
            auto hit = Chest(s, {std::sin(a), 0, std::cos(a)}, 6.0f);
            // Cover is something that stops shots and stands free, not the arena wall behind.
            covered = hit && std::max(std::fabs(hit->point.x), std::fabs(hit->point.z)) < HalfSize - 1;
        }
        EXPECT_TRUE(covered) << "no cover near the spawn point at " << s.x << ", " << s.z;
        // And the spawn point itself is open ground.
        auto onMesh = nav->SamplePosition(s, 0.3f);
        EXPECT_TRUE(onMesh) << "the spawn point at " << s.x << ", " << s.z << " is not on open ground";
    }
}

// Tall grass in patches of several sizes, each patch one grass area, every tuft a hide zone on
// open ground; some patches by cover, some in the open; the old flat markers are gone.
TEST_F(ArenaTest, TheGrassGrowsInPatchesOfSeveralSizesEachTuftAHideZoneOnOpenGround) {
    EXPECT_TRUE(Named("GrassArea").empty()) << "the placeholder discs are gone";
    auto patches = Named("GrassPatch");
    ASSERT_GE(patches.size(), 8u);
    const int grassLayer = t.runtime.GetLayers().NameToLayer("Grass");
    size_t smallest = 1000, largest = 0;
    int byCover = 0, inTheOpen = 0;
    for (SceneObject* patch : patches) {
        const auto tufts = patch->GetComponentsInChildren<Development::Environment::Grass>(true);
        smallest = std::min(smallest, tufts.size());
        largest = std::max(largest, tufts.size());
        ASSERT_FALSE(tufts.empty());
        // One patch is one area: every tuft has a neighbour within the grouping step.
        for (auto* g : tufts) {
            float nearest = 1e9f;
            for (auto* other : tufts)
                if (other != g) nearest = std::min(nearest, Vector3::Distance(g->Host().Position(), other->Host().Position()));
            if (tufts.size() > 1) {
                EXPECT_LE(nearest, Development::Environment::Grass::NearestGrassSearchingRadius);
            }
            EXPECT_NE(g->Host().GetComponent<Development::Environment::InvisibilityZone>(), nullptr);
            auto* trigger = g->Host().GetComponent<Collider>();
            ASSERT_NE(trigger, nullptr);
            EXPECT_TRUE(trigger->IsTrigger());
            EXPECT_EQ(g->Host().Layer(), grassLayer);
            EXPECT_FALSE(UnderRock(g->Host().Position())) << "a tuft in rock at " << g->Host().Position().x << ", "
                                                           << g->Host().Position().z;
        }
        // Cover: something that stops shots within three steps of the patch's middle.
        const Vector3 c = patch->Position();
        bool covered = false;
        for (int k = 0; k < 16 && !covered; ++k) {
            const float a = 2.0f * 3.14159265f * static_cast<float>(k) / 16.0f;
            auto hit = Chest(c, {std::cos(a), 0, std::sin(a)}, 5.0f);
            covered = hit && std::max(std::fabs(hit->point.x), std::fabs(hit->point.z)) < HalfSize - 1;
        }
        ++(covered ? byCover : inTheOpen);
    }
    EXPECT_GE(largest, 2 * smallest) << "patches of several sizes";
    EXPECT_GE(byCover, 2);
    EXPECT_GE(inTheOpen, 2);
    // The grass layer meets characters only: no projectile, prop or wall touches it.
    const auto& layers = t.runtime.GetLayers();
    for (const char* other : {"Default", "Projectile", "PlayerOnly", "Ground", "Pickup", "Grass"})
        EXPECT_TRUE(physics->GetIgnoreLayerCollision(grassLayer, layers.NameToLayer(other))) << other;
    EXPECT_FALSE(physics->GetIgnoreLayerCollision(grassLayer, layers.NameToLayer("Player")));
}

// A Battle Royale starts with everybody safe: the first zone, around the origin, hurts nobody
// standing on a spawn point.
TEST_F(ArenaTest, EverySpawnPointLiesInsideTheFirstZone) {
    ASSERT_EQ(spawns.size(), 12u);
    const float safe = Development::Environment::ZoneManager::FirstRadius - Development::Environment::Zone::EdgeMargin;
    for (Vector3 s : spawns)
        EXPECT_LE(std::sqrt(s.x * s.x + s.z * s.z), safe - 0.5f) << "the spawn point at " << s.x << ", " << s.z;
}

TEST_F(ArenaTest, EverySpawnPointIsReachableFromEveryOther) {
    ASSERT_TRUE(built);
    ASSERT_EQ(spawns.size(), 12u);
    NavMeshPath path;
    for (size_t i = 0; i < spawns.size(); ++i)
        for (size_t j = 0; j < spawns.size(); ++j) {
            if (i == j) continue;
            ASSERT_TRUE(nav->CalculatePath(spawns[i], spawns[j], path))
                << "from " << spawns[i].x << ", " << spawns[i].z << " to " << spawns[j].x << ", " << spawns[j].z;
            EXPECT_LT(Vector3::Distance(path.corners.back(), spawns[j]), 0.3f);
            // Around the ridges, never a maze: no path is more than twice the straight line.
            EXPECT_LT(path.Length(), 2.0f * Vector3::Distance(spawns[i], spawns[j]) + 4.0f);
        }
}

// Every bit of open floor, every gem spot and every tuft of grass can be walked to from a spawn
// point: the rocks enclose no pocket, and most of the floor is open.
TEST_F(ArenaTest, TheOpenFloorIsOneConnectedArea) {
    ASSERT_TRUE(built);
    ASSERT_FALSE(spawns.empty());
    NavMeshPath path;
    int open = 0, samples = 0;
    for (float x = -HalfSize + 1; x <= HalfSize - 1; x += 2.0f)
        for (float z = -HalfSize + 1; z <= HalfSize - 1; z += 2.0f) {
            ++samples;
            const Vector3 p{x, 0, z};
            // Too close to rock to stand on, or under it (the mesh keeps unreachable patches
            // of floor inside rocks taller than a character; nobody can get there).
            if (!nav->SamplePosition(p, 0.2f) || UnderRock(p)) continue;
            ++open;
            EXPECT_TRUE(nav->CalculatePath(spawns[0], p, path)) << "a pocket at " << x << ", " << z;
        }
    EXPECT_GT(open, samples * 6 / 10) << "the canyon is mostly open ground";
    for (const char* place : {"GemSpot", "Grass"})
        for (SceneObject* o : Named(place)) {
            const Vector3 p = o->Position();
            ASSERT_TRUE(nav->SamplePosition(p, 0.3f)) << place << " at " << p.x << ", " << p.z << " is not on open ground";
            EXPECT_TRUE(nav->CalculatePath(spawns[0], p, path)) << place << " at " << p.x << ", " << p.z;
        }
}

// The navigation system plans with a polygon search and corner drawing of its own on tables of
// the mesh; over the canyon's floor it finds Detour's own paths to the bit (corners, and the
// polygons of the way).
TEST_F(ArenaTest, PlansOnTheCanyonAreDetoursOwnToTheBit) {
    ASSERT_TRUE(built);
    ASSERT_FALSE(spawns.empty());
    std::vector<Vector3> ends;
    for (float x = -HalfSize + 1.3f; x <= HalfSize; x += 5.9f)
        for (float z = -HalfSize + 0.7f; z <= HalfSize; z += 6.3f) ends.push_back({x, 0, z});
    int valid = 0;
    for (const Vector3& from : spawns)
        for (const Vector3& to : ends)
            for (const int corners : {2, 256}) {
                NavMeshPath detour, own;
                nav->SetDetourSearch(true);
                const bool byDetour = nav->CalculatePath(from, to, detour, corners);
                nav->SetDetourSearch(false);
                ASSERT_EQ(nav->CalculatePath(from, to, own, corners), byDetour) << "to " << to.x << ", " << to.z;
                ASSERT_EQ(own.corners.size(), detour.corners.size()) << "to " << to.x << ", " << to.z;
                for (size_t i = 0; i < own.corners.size(); ++i)
                    ASSERT_EQ(std::memcmp(&own.corners[i], &detour.corners[i], sizeof(Vector3)), 0)
                        << "to " << to.x << ", " << to.z << ", corner " << i;
                EXPECT_EQ(own.hint.corridor, detour.hint.corridor);
                EXPECT_EQ(own.hint.nextPolygon, detour.hint.nextPolygon);
                if (byDetour) ++valid;
            }
    EXPECT_GT(valid, static_cast<int>(spawns.size() * ends.size()));  // most of the floor is open
}

}  // namespace

// A broken crate or barrel leaves walkable ground: bots can plan through where it stood.
TEST(ArenaPropTest, ABrokenPropOpensItsGroundToPaths) {
    Testing::TestRuntime t{THICKET_SOURCE_DATA_DIR};
    t.runtime.AddSystem<PhysicsWorld>(t.runtime);
    auto& nav = t.runtime.AddSystem<NavigationSystem>(t.runtime);
    t.runtime.Instantiate(t.runtime.Resources().RequireTemplate("Arenas\\Canyon"));
    t.Frames(1);
    ASSERT_TRUE(nav.Rebuild());
    auto* prop = t.runtime.FindObjectOfType<Development::Environment::DestroyableObject>();
    ASSERT_NE(prop, nullptr);
    const Vector3 spot = prop->Host().Position();
    const auto before = nav.SamplePosition({spot.x, 0, spot.z}, 0.2f);
    EXPECT_FALSE(before.has_value()) << "a standing prop is an obstacle";
    prop->ApplyDamage(prop->Health);
    t.Frames(1);
    const auto after = nav.SamplePosition({spot.x, 0, spot.z}, 0.2f);
    EXPECT_TRUE(after.has_value()) << "the ground under a broken prop is walkable again";
}
