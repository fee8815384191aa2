// Whole headless Deathmatches played by every character (the player autoplayed through its
// sticks): simulated time over wall-clock time for 8 characters on the canyon, and for 32 and
// 128 on the large bench arena, side by side in one run, so the growth of the cost with the
// number of characters shows. One core; fixed seed.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "Bots/AutoplayController.h"
#include "Character/Character.h"
#include "Events/EventManager.h"
#include "Managers/GameManager.h"
#include "Managers/GameSystems.h"
#include "Managers/HeadlessMatch.h"
#include "Room/RoomManager.h"
#include "engine/core/Runtime.h"
#include "engine/input/InputSystem.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/AnimationLibrary.h"
#include "engine/services/PlatformServices.h"
#include "engine/ui/UiSystem.h"

namespace {

using namespace Development;
using Clock = std::chrono::steady_clock;

// Seconds of processor time this thread has used: unlike the wall clock, not stretched by
// other programs sharing the core.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

constexpr uint64_t Seed = 7;
constexpr float FrameSeconds = Managers::HeadlessMatch::FrameSeconds;

// A fresh player data folder for every match, removed afterwards.
struct Folder {
    Folder() {
        static int counter = 0;
        path = std::filesystem::temp_directory_path() /
               ("thicket-match-bench-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(path);
    }
    ~Folder() {
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
    std::filesystem::path path;
};

// The systems of a headless run.
struct Game {
    Game() : runtime(Options()) {
        Engine::PlatformServicesOptions services;
        services.DataFolder = folder.path;
        services.RemoteSettingsSource = std::string();  // the repositories' defaults
        Development::Managers::InstallGameSystems(runtime, std::move(services));
        runtime.GetSystem<Engine::UiSystem>()->DrawHeadless = false;
    }
    static Engine::RuntimeOptions Options() {
        Engine::RuntimeOptions options;
        options.seed = Seed;
        return options;
    }
    Folder folder;
    Engine::Runtime runtime;
};

struct Measure {
    int characters = 0;
    double simulated = 0;  // seconds of play
    double wall = 0;       // seconds
    double cpu = 0;        // seconds of this thread's processor time
    double Ratio() const { return wall > 0 ? simulated / wall : 0; }
    double CpuRatio() const { return cpu > 0 ? simulated / cpu : 0; }
};

// The canyon, exactly as `thicket --headless --autoplay` plays it.
Measure PlayCanyon(int bots, double seconds) {
    Game game;
    Managers::HeadlessMatchOptions options;
    options.Seconds = seconds;
    options.Autoplay = true;
    options.NumberOfBots = bots;
    std::optional<Clock::time_point> started;
    double cpuStarted = 0;
    options.BeforeMatchFrame = [&started, &cpuStarted](Engine::Runtime&) {
        if (started) return;
        started = Clock::now();
        cpuStarted = ThreadSeconds();
    };
    Managers::HeadlessMatch::Run(game.runtime, options);
    Measure m;
    m.characters = bots + 1;
    m.simulated = seconds;
    m.wall = std::chrono::duration<double>(Clock::now() - *started).count();
    m.cpu = ThreadSeconds() - cpuStarted;
    return m;
}

// The bench arena: from the menu straight into the scene, the player autoplayed.
Measure PlayBenchArena(int bots, double seconds) {
    Game game;
    Engine::Runtime& runtime = game.runtime;
    const Events::PlayerSpawned::Callback autoplay([](Character::Character* c) {
        if (c && c->IsPlayer && !c->GetComponent<Bots::AutoplayController>()) c->Host().AddComponent<Bots::AutoplayController>();
    });
    Events::EventManager::OnPlayerSpawned.AddListener(autoplay);
    runtime.LoadScene("MenuScene");
    runtime.RunFrames(2, FrameSeconds);
    if (auto* manager = Managers::GameManager::Instance()) manager->SelectedRoomMode = Room::RoomMode::Deathmatch;
    const uint64_t listener = runtime.AddSceneLoadedListener([&runtime, bots](Engine::Scene&) {
        if (auto* rooms = runtime.FindObjectOfType<Room::RoomManager>()) rooms->NumberOfBots = bots;
    });
    runtime.LoadScene("BenchArena");
    for (int i = 0; i < 60 && runtime.ActiveScene().Name() != "BenchArena"; ++i) runtime.Frame(FrameSeconds);
    runtime.RemoveSceneLoadedListener(listener);
    runtime.Frame(FrameSeconds);  // the room spawns everyone
    const auto frames = static_cast<int>(seconds / FrameSeconds);
    const auto started = Clock::now();
    const double cpuStarted = ThreadSeconds();
    runtime.RunFrames(frames, FrameSeconds);
    Measure m;
    m.cpu = ThreadSeconds() - cpuStarted;
    m.wall = std::chrono::duration<double>(Clock::now() - started).count();
    m.simulated = frames * static_cast<double>(FrameSeconds);
    if (auto* rooms = runtime.FindObjectOfType<Room::RoomManager>()) m.characters = static_cast<int>(rooms->Characters.size());
    Events::EventManager::OnPlayerSpawned.RemoveListener(autoplay);
    return m;
}

std::map<int, Measure> results;

void Report(benchmark::State& state, const Measure& m) {
    state.SetIterationTime(m.wall);
    state.counters["characters"] = m.characters;
    state.counters["sim/wall"] = m.Ratio();
    state.counters["sim/cpu"] = m.CpuRatio();
    results[m.characters] = m;
}

void BM_Canyon8(benchmark::State& state) {
    for (auto _ : state) Report(state, PlayCanyon(7, 120));
}
BENCHMARK(BM_Canyon8)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_BenchArena(benchmark::State& state) {
    const int characters = static_cast<int>(state.range(0));
    for (auto _ : state) Report(state, PlayBenchArena(characters - 1, characters >= 128 ? 20.0 : 60.0));
}
BENCHMARK(BM_BenchArena)->Arg(32)->Arg(128)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nsimulated time / wall-clock time, and / this thread's processor time (one core, seed %llu):\n",
                static_cast<unsigned long long>(Seed));
    const Measure* base = nullptr;
    for (const auto& [characters, m] : results) {
        // Processor seconds per simulated second per character, against the smallest match:
        // 1 while the cost grows in proportion to the number of characters.
        if (!base) base = &m;
        const double growth = (m.cpu / m.simulated / m.characters) / (base->cpu / base->simulated / base->characters);
        std::printf("  %3d characters: wall %7.1f, processor %7.1f%s; cost per character %.2fx that of %d\n", characters,
                    m.Ratio(), m.CpuRatio(), characters == 8 ? " (target at least 200)" : "", growth, base->characters);
    }
    benchmark::Shutdown();
    return 0;
}
