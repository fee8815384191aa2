// Every prop of the canyon broken in turn: once the mesh has been built, rebuilding the tiles
// under a broken prop asks the heap for nothing (the navigation library's per-tile memory and
// the gathered geometry are kept between builds), and the prop's ground is walkable after.
// It prints each rebuild's allocations and wall-clock milliseconds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "Environment/DestroyableObject.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "support/AllocationCounter.h"  // counts this program's allocations
#include "support/TestSupport.h"

using namespace Engine;

namespace {

TEST(PropBreakAllocationTest, RebuildingTheNavigationUnderABrokenPropAllocatesNothingOnceWarm) {
    ASSERT_TRUE(AllocationCounter::Works());
    Testing::TestRuntime t{THICKET_SOURCE_DATA_DIR};
    t.runtime.AddSystem<PhysicsWorld>(t.runtime);
    auto& nav = t.runtime.AddSystem<NavigationSystem>(t.runtime);
    t.runtime.Instantiate(t.runtime.Resources().RequireTemplate("Arenas\\Canyon"));
    t.Frames(1);
    ASSERT_TRUE(nav.Rebuild());
    std::vector<Development::Environment::DestroyableObject*> props;
    t.runtime.FindObjectsOfType(props);
    ASSERT_GE(props.size(), 4u);
    std::vector<size_t> allocations;
    std::vector<double> milliseconds;
    for (auto* prop : props) {
        const Vector3 spot = prop->Host().Position();
        ASSERT_FALSE(nav.SamplePosition({spot.x, 0, spot.z}, 0.2f).has_value()) << "a standing prop is an obstacle";
        const uint32_t version = nav.MeshVersion();
        prop->ApplyDamage(prop->Health);  // asks for the rebuild of the prop's ground
        // The rebuild at the end of the frame is what is counted, apart from the frame's other
        // work: the prop's colliders are out of play, as its destruction leaves them by then.
        for (Collider* c : prop->Host().GetComponentsInChildren<Collider>()) c->SetEnabled(false);
        AllocationCounter::Start();
        nav.EndFrame();
        allocations.push_back(AllocationCounter::Stop());
        milliseconds.push_back(nav.LastBuildMilliseconds());
        EXPECT_EQ(nav.MeshVersion(), version + 1);
        t.Frames(1);
        EXPECT_TRUE(nav.SamplePosition({spot.x, 0, spot.z}, 0.2f).has_value()) << "the broken prop's ground is walkable";
    }
    std::printf("allocations per break:");
    for (size_t n : allocations) std::printf(" %zu", n);
    std::printf("\nmilliseconds per break:");
    for (double ms : milliseconds) std::printf(" %.2f", ms);
    std::printf("\n");
    for (size_t i = 1; i < allocations.size(); ++i) EXPECT_EQ(allocations[i], 0u) << "break " << i;
}

// With a cache folder each tile rebuilt under a broken prop is kept there; in the next match
// the same breaks read every tile back: no build, no allocation from the very first break, and
// the same walkable ground.
TEST(PropBreakAllocationTest, TilesReadBackFromTheCacheFolderAllocateNothingFromTheFirstBreak) {
    ASSERT_TRUE(AllocationCounter::Works());
    Testing::TempDir cache;
    struct Match {
        std::vector<size_t> allocations;
        std::vector<double> milliseconds;
        size_t tilesFromCache = 0;
        size_t polygons = 0;
    };
    const auto play = [&cache] {
        Testing::TestRuntime t{THICKET_SOURCE_DATA_DIR};
        t.runtime.AddSystem<PhysicsWorld>(t.runtime);
        auto& nav = t.runtime.AddSystem<NavigationSystem>(t.runtime);
        nav.SetCacheDirectory(cache.Path());
        t.runtime.Instantiate(t.runtime.Resources().RequireTemplate("Arenas\\Canyon"));
        t.Frames(1);
        EXPECT_TRUE(nav.Rebuild());
        std::vector<Development::Environment::DestroyableObject*> props;
        t.runtime.FindObjectsOfType(props);
        EXPECT_GE(props.size(), 4u);
        Match match;
        for (auto* prop : props) {
            const Vector3 spot = prop->Host().Position();
            prop->ApplyDamage(prop->Health);
            for (Collider* c : prop->Host().GetComponentsInChildren<Collider>()) c->SetEnabled(false);
            AllocationCounter::Start();
            nav.EndFrame();
            match.allocations.push_back(AllocationCounter::Stop());
            match.milliseconds.push_back(nav.LastBuildMilliseconds());
            t.Frames(1);
            EXPECT_TRUE(nav.SamplePosition({spot.x, 0, spot.z}, 0.2f).has_value()) << "the broken prop's ground is walkable";
        }
        match.tilesFromCache = nav.TilesRebuiltFromCache();
        match.polygons = nav.PolygonCount();
        return match;
    };
    const Match first = play();
    const Match second = play();
    EXPECT_EQ(first.tilesFromCache, 0u);
    EXPECT_GE(second.tilesFromCache, first.allocations.size()) << "every break reads at least one tile";
    EXPECT_EQ(second.polygons, first.polygons);
    std::printf("milliseconds per break, built:");
    for (double ms : first.milliseconds) std::printf(" %.2f", ms);
    std::printf("\nmilliseconds per break, read back:");
    for (double ms : second.milliseconds) std::printf(" %.2f", ms);
    std::printf("\n");
    for (size_t i = 0; i < second.allocations.size(); ++i) EXPECT_EQ(second.allocations[i], 0u) << "break " << i;
}

}  // namespace
