// A whole autoplayed Deathmatch, counted: once the match has warmed up, a frame allocates only
// when something happens in it (a respawn looks for its spawn point, a broken prop leaves rubble
// and an effect and rebuilds the navigation around it); walking, aiming, shooting, hits,
// pickups and the bots' thinking allocate nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include "Managers/GameSystems.h"
#include "Character/Character.h"
#include "Managers/HeadlessMatch.h"
#include "Room/ISpawnManager.h"
#include "Room/RoomManager.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/Presentation.h"
#include "engine/ui/UiSystem.h"
#include "support/AllocationCounter.h"  // counts this program's allocations
#include "support/TestSupport.h"

namespace {

// `draw`: the UI is laid out and its draw lists built every frame, as in a window (the panels
// above the characters and the killfeed included).
// Returns the counted frames in which some character was hidden in grass.
int PlayCounted(bool draw, int warmUp, int counted,
                Development::Room::RoomMode mode = Development::Room::RoomMode::Deathmatch, uint64_t seed = 11,
                bool unwatched = false) {
    Testing::TempDir folder;
    Engine::Runtime runtime(Testing::RealData(seed));
    Engine::PlatformServicesOptions services;
    services.DataFolder = folder.Path();
    services.RemoteSettingsSource = std::string();
    Development::Managers::InstallGameSystems(runtime, std::move(services));
    Engine::UiSystem& ui = *runtime.GetSystem<Engine::UiSystem>();
    ui.DrawHeadless = draw;
    runtime.AddSystem<Engine::Presentation>().Asleep = unwatched;
    // The panels above the characters are drawn through the camera, as in a window; the camera
    // is looked up again only when it is gone (a new scene).
    Engine::Ref<Engine::Camera> camera;
    if (draw)
        ui.SetWorldToScreen([&runtime, &camera](const Engine::Vector3& world, Engine::Vector2& screen) {
            if (!camera || !camera->IsActiveAndEnabled()) camera = Engine::Ref<Engine::Camera>(Engine::Camera::Main(runtime));
            return camera && camera->WorldToScreen(world, screen);
        });
    int mostTexts = 0, hiddenFrames = 0;
    EXPECT_TRUE(AllocationCounter::Works());
    if (!AllocationCounter::Works()) return 0;

    const int WarmUp = warmUp, Counted = counted;
    int frame = 0;
    size_t total = 0;
    std::map<size_t, int> framesBySize;
    Development::Managers::HeadlessMatchOptions match;
    match.Seconds = (WarmUp + Counted) / 60.0;
    match.Mode = mode;
    match.Autoplay = true;
    match.BeforeMatchFrame = [&](Engine::Runtime&) {
        if (frame > WarmUp) {
            const size_t n = AllocationCounter::Stop();
            total += n;
            if (n) ++framesBySize[n];
        }
        ++frame;
        if (frame > WarmUp) mostTexts = std::max(mostTexts, ui.LastFrame().Texts);
        if (frame > WarmUp)
            if (const auto* rooms = runtime.FindObjectOfType<Development::Room::RoomManager>())
                hiddenFrames += std::any_of(rooms->Characters.begin(), rooms->Characters.end(),
                                            [](const auto& c) { return c && !c->IsDead && !c->IsVisible(); });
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
    EXPECT_EQ(frame, WarmUp + Counted);
    // One allocation in every frame (or most) would be steady-state waste; events are rare.
    EXPECT_LT(allocatingFrames, Counted / 10);
    if (draw) {
        // Eight panels of two texts each, and the feed.
        EXPECT_GT(mostTexts, 16) << "the panels were drawn";
    }
    return hiddenFrames;
}

TEST(MatchAllocationTest, AWarmAutoplayedDeathmatchAllocatesOnlyWhenSomethingHappens) {
    // A seed whose second minute has characters hiding in the grass (about 400 frames of it).
    EXPECT_GT(PlayCounted(false, 60 * 60, 60 * 60, Development::Room::RoomMode::Deathmatch, 8), 60)
        << "with characters hiding in the grass";
}

// The zone shrinking and ticking, characters hiding and fading, the grass turning see-through
// around the player: none of it allocates frame by frame.
TEST(MatchAllocationTest, AWarmBattleRoyaleWithItsZoneAndGrassAllocatesOnlyWhenSomethingHappens) {
    PlayCounted(false, 60 * 20, 60 * 40, Development::Room::RoomMode::BattleRoyale);
}

// As thicket --headless plays it: the bones written only when a shot asks for the muzzle.
TEST(MatchAllocationTest, AWarmMatchThatNobodyWatchesAllocatesOnlyWhenSomethingHappens) {
    PlayCounted(false, 60 * 30, 60 * 30, Development::Room::RoomMode::Deathmatch, 7, true);
}

TEST(MatchAllocationTest, DrawingThePanelsAndTheKillfeedOfAWarmMatchAddsNoAllocations) { PlayCounted(true, 60 * 30, 60 * 30); }

}  // namespace
