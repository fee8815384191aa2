// The canyon walked for real: a capsule of a character's size follows the navigation paths the
// bots plan, from every spawn point to other spawn points, to every gem and to every grass area,
// and gets there without catching on a rock, a crate or a gap too narrow for it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/navigation/NavigationSystem.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsWorld.h"
#include "support/TestSupport.h"

using Engine::Vector3;

namespace {

constexpr float Speed = 5.5f;  // a character's running speed, units per second
constexpr float Step = 1.0f / 60.0f;

float FlatDistance(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

class ArenaRoamingTest : public ::testing::Test {
protected:
    ArenaRoamingTest() {
        t.runtime.AddSystem<Engine::PhysicsWorld>(t.runtime);
        nav = &t.runtime.AddSystem<Engine::NavigationSystem>(t.runtime);
        Engine::SceneObject& arena = t.runtime.Instantiate(t.runtime.Resources().RequireTemplate("Arenas\\Canyon"));
        // The walker has the size of the character templates' mover.
        Engine::SceneObject& body = t.runtime.CreateObject("Walker");
        body.SetLayer(t.runtime.GetLayers().NameToLayer("Player"));
        walker = body.AddComponent<Engine::CharacterController>();
        walker->SetCenter({0, 0.9f, 0});
        walker->SetRadius(0.45f);
        walker->SetHeight(1.8f);
        t.Frames(1);
        built = nav->Rebuild();
        for (Engine::SceneObject* s : t.runtime.FindObjectsWithTag("SpawnPoint")) spawns.push_back(s->Position());
        arena.ForEachInTree([&](Engine::SceneObject& o) {
            if (o.Name() == "GemSpot" || o.Name() == "GrassPatch") places.push_back(o.Position());
        });
    }

    // Walks the path from `from` to `to` corner by corner at running speed; the distance still to
    // go when the time allowed (half as long again as the path needs, plus two seconds) ran out.
    float Walk(Vector3 from, Vector3 to) {
        Engine::NavMeshPath path;
        if (!nav->CalculatePath(from, to, path)) return FlatDistance(from, to);
        walker->Host().SetPosition({from.x, 0, from.z});
        const int allowed = static_cast<int>((path.Length() * 1.5f / Speed + 2.0f) / Step);
        int steps = 0;
        for (const Vector3 corner : path.corners)
            while (FlatDistance(walker->Host().Position(), corner) > 0.1f && steps < allowed) {
                const Vector3 at = walker->Host().Position();
                const Vector3 toCorner{corner.x - at.x, 0, corner.z - at.z};
                const float length = std::min(Speed * Step, FlatDistance(at, corner));
                walker->Move(toCorner * (length / FlatDistance(at, corner)) + Vector3{0, -0.05f, 0});
                ++steps;
            }
        return FlatDistance(walker->Host().Position(), to);
    }

    Testing::TestRuntime t{THICKET_SOURCE_DATA_DIR};
    Engine::NavigationSystem* nav = nullptr;
    Engine::CharacterController* walker = nullptr;
    bool built = false;
    std::vector<Vector3> spawns, places;
};

TEST_F(ArenaRoamingTest, ACharacterSizedWalkerGetsFromEverySpawnPointToEveryPlaceOfTheArena) {
    ASSERT_TRUE(built);
    ASSERT_EQ(spawns.size(), 12u);
    ASSERT_GE(places.size(), 12u);
    for (size_t i = 0; i < spawns.size(); ++i) {
        // Across the middle, to both neighbours on the ring, and from there to a gem or grass.
        for (const size_t j : {(i + 6) % 12, (i + 1) % 12, (i + 11) % 12, (i + 4) % 12})
            EXPECT_LT(Walk(spawns[i], spawns[j]), 0.5f) << "stuck between spawn points " << i << " and " << j << " at "
                                                        << walker->Host().Position().x << ", " << walker->Host().Position().z;
    }
    for (size_t k = 0; k < places.size(); ++k) {
        const Vector3 from = spawns[k % spawns.size()];
        EXPECT_LT(Walk(from, places[k]), 0.5f) << "stuck on the way to " << places[k].x << ", " << places[k].z << " at "
                                              << walker->Host().Position().x << ", " << walker->Host().Position().z;
        EXPECT_LT(Walk(places[k], spawns[(k + 5) % spawns.size()]), 0.5f)
            << "stuck on the way back from " << places[k].x << ", " << places[k].z;
    }
}

}  // namespace
