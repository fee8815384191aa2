// A whole autoplayed Deathmatch, counted: once the match has warmed up, a frame allocates only
// when something happens in it (a respawn looks for its spawn point, a broken prop leaves rubble
// and an effect and rebuilds the navigation around it); walking, aiming, shooting, hits,
// pickups and the bots' thinking allocate nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "Managers/GameSystems.h"
#include "Managers/HeadlessMatch.h"
#include "engine/core/Runtime.h"
#include "engine/ui/UiSystem.h"
#include "support/AllocationCounter.h"  // counts this program's allocations
#include "support/TestSupport.h"

namespace {

TEST(MatchAllocationTest, AWarmAutoplayedDeathmatchAllocatesOnlyWhenSomethingHappens) {
    Testing::TempDir folder;
    Engine::RuntimeOptions options;
    options.dataDir = THICKET_SOURCE_DATA_DIR;
    options.seed = 11;
    Engine::Runtime runtime(std::move(options));
    Engine::PlatformServicesOptions services;
    services.DataFolder = folder.Path();
    services.RemoteSettingsSource = std::string();
    Development::Managers::InstallGameSystems(runtime, std::move(services));
    runtime.GetSystem<Engine::UiSystem>()->DrawHeadless = false;
    ASSERT_TRUE(AllocationCounter::Works());

    constexpr int WarmUp = 60 * 60, Counted = 60 * 60;
    int frame = 0;
    size_t total = 0;
    std::map<size_t, int> framesBySize;
    Development::Managers::HeadlessMatchOptions match;
    match.Seconds = (WarmUp + Counted) / 60.0;
    match.Autoplay = true;
    match.BeforeMatchFrame = [&](Engine::Runtime&) {
        if (frame > WarmUp) {
            const size_t n = AllocationCounter::Stop();
            total += n;
            if (n) ++framesBySize[n];
        }
        ++frame;
        if (frame > WarmUp) AllocationCounter::Start();
    };
    Development::Managers::HeadlessMatch::Run(runtime, match);
    AllocationCounter::Stop();
    int allocatingFrames = 0;
    std::printf("%zu allocations in %d frames; frames by allocations:", total, Counted);
    for (auto [n, f] : framesBySize) {
        std::printf(" %zu x%d", n, f);
        allocatingFrames += f;
    }
    std::printf("\n");
    ASSERT_EQ(frame, WarmUp + Counted);
    // One allocation in every frame (or most) would be steady-state waste; events are rare.
    EXPECT_LT(allocatingFrames, Counted / 10);
}

}  // namespace
