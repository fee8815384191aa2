// A whole Deathmatch on the game's own data with every character playing by itself: the bots
// through their brains, the player through its sticks.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Character/Character.h"
#include "Character/PlayerInfo.h"
#include "Managers/GameSystems.h"
#include "Managers/HeadlessMatch.h"
#include "Room/RoomManager.h"
#include "UI/RoomCanvas.h"
#include "engine/input/InputSystem.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/AnimationLibrary.h"
#include "engine/services/PlatformServices.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiSystem.h"
#include "support/TestSupport.h"

using namespace Development;
using nlohmann::json;

namespace {

struct GameRun {
    GameRun(const std::filesystem::path& folder, uint64_t seed) : runtime(Options(seed)) {
        Testing::InstallGame(runtime, folder);
    }
    static Engine::RuntimeOptions Options(uint64_t seed) {
        Engine::RuntimeOptions options;
        options.dataDir = THICKET_SOURCE_DATA_DIR;
        options.seed = seed;
        return options;
    }
    Engine::Runtime runtime;
};

// Watches every living character: the longest stretch of simulated time it spent within one
// unit of one spot. Death ends a stretch; the next one starts where the character comes back.
class StuckWatch {
public:
    static constexpr float Radius = 1.0f;

    void Frame(Engine::Runtime& runtime) {
        auto* rooms = runtime.FindObjectOfType<Room::RoomManager>();
        if (!rooms) return;
        const double now = runtime.GetTime().TimeSinceStart();
        if (tracks.size() < rooms->Characters.size()) tracks.resize(rooms->Characters.size());
        for (size_t i = 0; i < rooms->Characters.size(); ++i) {
            const Character::Character* c = rooms->Characters[i].Get();
            Track& t = tracks[i];
            if (!c || c->IsDead || !c->Host().ActiveInHierarchy()) {
                t.anchored = false;
                continue;
            }
            const Engine::Vector3 p = c->Host().Position();
            const int cx = static_cast<int>(std::floor((p.x + 40.0f) / 10.0f)), cz = static_cast<int>(std::floor((p.z + 40.0f) / 10.0f));
            if (cx >= 0 && cx < 8 && cz >= 0 && cz < 8) visited[static_cast<size_t>(cz * 8 + cx)] = true;
            if (!t.anchored || Engine::Vector3::Distance(p, t.anchor) > Radius) {
                t.anchored = true;
                t.anchor = p;
                t.since = now;
                continue;
            }
            if (now - t.since > t.longest) {
                t.longest = now - t.since;
                t.where = p;
                t.name = c->PlayerInfo ? c->PlayerInfo->Name : c->Name;
            }
        }
    }

    struct Track {
        bool anchored = false;
        Engine::Vector3 anchor;
        double since = 0;
        double longest = 0;
        Engine::Vector3 where;
        std::string name;
    };
    std::vector<Track> tracks;
    // The arena floor (80 x 80 around the origin) in cells of 10 x 10: where anyone has stood.
    std::array<bool, 64> visited{};
    int VisitedCells() const { return static_cast<int>(std::count(visited.begin(), visited.end(), true)); }
};

TEST(BotScenarioTest, AFiveMinuteAutoplayedDeathmatchHasEveryoneKillingDyingAndRoaming) {
    Testing::TempDir folder;
    GameRun run(folder.Path(), 11);
    Managers::HeadlessMatchOptions options;
    options.Mode = Room::RoomMode::Deathmatch;
    options.Seconds = 300;
    options.Autoplay = true;
    StuckWatch watch;
    // The autoplay takes the video offers (the first two deaths); after those the player
    // continues as if it paid, so the whole five minutes are played.
    options.BeforeMatchFrame = [&watch](Engine::Runtime& rt) {
        watch.Frame(rt);
        auto* screens = rt.FindObjectOfType<UI::RoomCanvas>();
        if (screens && screens->GameOverPanel->ActiveInHierarchy() && !screens->RespawnButton->IsActiveAndEnabled())
            screens->Respawn();
    };
    const auto started = std::chrono::steady_clock::now();
    const json report = json::parse(Managers::HeadlessMatch::Run(run.runtime, options));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("five simulated minutes took %.1f s of wall-clock time\n", wall);

    const json& characters = report["characters"];
    ASSERT_EQ(characters.size(), 8u);
    EXPECT_TRUE(characters[0]["isPlayer"].get<bool>());
    for (const json& c : characters) {
        SCOPED_TRACE(c.dump());
        EXPECT_GE(c["kills"].get<int>(), 1);
        EXPECT_GE(c["deaths"].get<int>(), 1);
    }
    EXPECT_GE(report["events"]["ScoreGemPickedUp"].get<int>(), 20);
    // The player earned its reward by playing.
    EXPECT_GT(report["reward"]["coins"].get<int>(), 0);

    // The whole arena is played, not only its middle (the corner cells are solid rock).
    EXPECT_GE(watch.VisitedCells(), 50) << "of 64 cells of 10 x 10";
    ASSERT_EQ(watch.tracks.size(), 8u);
    for (const auto& t : watch.tracks) {
        SCOPED_TRACE(t.name + " stood at (" + std::to_string(t.where.x) + ", " + std::to_string(t.where.z) + ")");
        EXPECT_LE(t.longest, 10.0);
    }
}

}  // namespace
