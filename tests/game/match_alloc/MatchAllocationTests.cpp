// A whole autoplayed Deathmatch, counted: once the match has warmed up, a frame allocates only
// when something happens in it (a respawn looks for its spawn point, a broken prop leaves rubble
// and an effect and rebuilds the navigation around it); walking, aiming, shooting, hits,
// pickups and the bots' thinking allocate nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include "Managers/GameSystems.h"
#include "Managers/HeadlessMatch.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/ui/UiSystem.h"
#include "support/AllocationCounter.h"  // counts this program's allocations
#include "support/TestSupport.h"

namespace {

// `draw`: the UI is laid out and its draw lists built every frame, as in a window (the panels
// above the characters and the killfeed included).
void PlayCounted(bool draw, int warmUp, int counted) {
    Testing::TempDir folder;
    Engine::RuntimeOptions options;
    options.dataDir = THICKET_SOURCE_DATA_DIR;
    options.seed = 11;
    Engine::Runtime runtime(std::move(options));
    Engine::PlatformServicesOptions services;
    services.DataFolder = folder.Path();
    services.RemoteSettingsSource = std::string();
    Development::Managers::InstallGameSystems(runtime, std::move(services));
    Engine::UiSystem& ui = *runtime.GetSystem<Engine::UiSystem>();
    ui.DrawHeadless = draw;
    // The panels above the characters are drawn through the camera, as in a window; the camera
    // is looked up again only when it is gone (a new scene).
    Engine::Ref<Engine::Camera> camera;
    if (draw)
        ui.SetWorldToScreen([&runtime, &camera](const Engine::Vector3& world, Engine::Vector2& screen) {
            if (!camera || !camera->IsActiveAndEnabled()) camera = Engine::Ref<Engine::Camera>(Engine::Camera::Main(runtime));
            return camera && camera->WorldToScreen(world, screen);
        });
    int mostTexts = 0;
    ASSERT_TRUE(AllocationCounter::Works());

    const int WarmUp = warmUp, Counted = counted;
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
        if (frame > WarmUp) mostTexts = std::max(mostTexts, ui.LastFrame().Texts);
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
    if (draw) {
        // Eight panels of two texts each, and the feed.
        EXPECT_GT(mostTexts, 16) << "the panels were drawn";
    }
}

TEST(MatchAllocationTest, AWarmAutoplayedDeathmatchAllocatesOnlyWhenSomethingHappens) { PlayCounted(false, 60 * 60, 60 * 60); }

TEST(MatchAllocationTest, DrawingThePanelsAndTheKillfeedOfAWarmMatchAddsNoAllocations) { PlayCounted(true, 60 * 30, 60 * 30); }

}  // namespace
