// Whole headless Deathmatches played by every character (the player autoplayed through its
// sticks): simulated time over wall-clock time for 8 characters on the canyon, and for 8, 16,
// 32, 64 and 128 on the large bench arena, side by side in one run, so the growth of the cost
// per living character shows. Then the start-up of a headless match, phase by phase. One core;
// fixed seed.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
#include "engine/render/Presentation.h"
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
        runtime.AddSystem<Engine::Presentation>().Asleep = true;  // as thicket --headless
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
    double livingFrames = 0;  // living characters summed over the measured frames
    int frames = 0;
    double Ratio() const { return wall > 0 ? simulated / wall : 0; }
    double CpuRatio() const { return cpu > 0 ? simulated / cpu : 0; }
    // Processor microseconds per living character per frame.
    double PerLiving() const { return livingFrames > 0 ? cpu * 1e6 / livingFrames : 0; }
};

// Living characters of the room right now.
int Living(Room::RoomManager* rooms) {
    int living = 0;
    if (rooms)
        for (const auto& c : rooms->Characters)
            if (const Character::Character* character = c.Get(); character && !character->IsDead) ++living;
    return living;
}

// The canyon, exactly as `thicket --headless --autoplay` plays it.
// `flatMover`: whether character movers take their flat-ground shortcut (off: every move sweeps).
Measure PlayCanyon(int bots, double seconds, bool flatMover = true) {
    Game game;
    Managers::HeadlessMatchOptions options;
    options.Seconds = seconds;
    options.Autoplay = true;
    options.NumberOfBots = bots;
    std::optional<Clock::time_point> started;
    double cpuStarted = 0;
    Room::RoomManager* rooms = nullptr;
    double livingFrames = 0;
    int frames = 0;
    options.BeforeMatchFrame = [&](Engine::Runtime& runtime) {
        if (!started) {
            if (auto* physics = runtime.GetSystem<Engine::PhysicsWorld>()) physics->SetFlatGroundMover(flatMover);
            rooms = runtime.FindObjectOfType<Room::RoomManager>();
            started = Clock::now();
            cpuStarted = ThreadSeconds();
        }
        livingFrames += Living(rooms);
        ++frames;
    };
    Managers::HeadlessMatch::Run(game.runtime, options);
    Measure m;
    m.livingFrames = livingFrames;
    m.frames = frames;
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
    auto* rooms = runtime.FindObjectOfType<Room::RoomManager>();
    double livingFrames = 0;
    const auto started = Clock::now();
    const double cpuStarted = ThreadSeconds();
    for (int i = 0; i < frames; ++i) {
        livingFrames += Living(rooms);
        runtime.Frame(FrameSeconds);
    }
    Measure m;
    m.livingFrames = livingFrames;
    m.frames = frames;
    m.cpu = ThreadSeconds() - cpuStarted;
    m.wall = std::chrono::duration<double>(Clock::now() - started).count();
    m.simulated = frames * static_cast<double>(FrameSeconds);
    if (rooms) m.characters = static_cast<int>(rooms->Characters.size());
    Events::EventManager::OnPlayerSpawned.RemoveListener(autoplay);
    return m;
}

std::optional<Measure> canyon;
std::map<int, Measure> arena;

void Report(benchmark::State& state, const Measure& m) {
    state.SetIterationTime(m.wall);
    state.counters["characters"] = m.characters;
    state.counters["sim/wall"] = m.Ratio();
    state.counters["sim/cpu"] = m.CpuRatio();
    state.counters["us/living"] = m.PerLiving();
}

void BM_Canyon8(benchmark::State& state) {
    for (auto _ : state) {
        canyon = PlayCanyon(7, 120);
        Report(state, *canyon);
    }
}
BENCHMARK(BM_Canyon8)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same match with every character move swept, for what the mover's shortcut buys.
std::optional<Measure> canyonSwept;

void BM_Canyon8Swept(benchmark::State& state) {
    for (auto _ : state) {
        canyonSwept = PlayCanyon(7, 120, false);
        Report(state, *canyonSwept);
    }
}
BENCHMARK(BM_Canyon8Swept)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_BenchArena(benchmark::State& state) {
    const int characters = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const Measure m = PlayBenchArena(characters - 1, characters >= 128 ? 20.0 : characters >= 64 ? 30.0 : 60.0);
        arena[characters] = m;
        Report(state, m);
    }
}
BENCHMARK(BM_BenchArena)->Arg(8)->Arg(16)->Arg(32)->Arg(64)->Arg(128)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- Start-up ----

// Milliseconds from the start of each phase to its end, for one headless match in this process.
struct Startup {
    double systems = 0;    // installing the game's systems (data, sounds, fonts, services)
    double menu = 0;       // until the menu scene has loaded
    double arena = 0;      // from the menu until the canyon has loaded
    double firstFrame = 0; // the first play frame
    double navigation = 0; // the canyon's navigation mesh, within `arena`
    bool navigationCached = false;  // read from the cache folder rather than built
    double Total() const { return systems + menu + arena + firstFrame; }
};

Startup MeasureStartup() {
    Startup s;
    const auto begin = Clock::now();
    auto since = [](Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); };
    Game game;
    s.systems = since(begin);
    auto mark = Clock::now();
    int loaded = 0;
    const uint64_t listener = game.runtime.AddSceneLoadedListener([&](Engine::Scene&) {
        // The menu first, then the arena.
        if (loaded == 0) s.menu = since(mark);
        else if (loaded == 1) s.arena = since(mark);
        mark = Clock::now();
        ++loaded;
    });
    Managers::HeadlessMatchOptions options;
    options.Seconds = 2 * FrameSeconds;
    options.Autoplay = true;
    int frames = 0;
    options.BeforeMatchFrame = [&](Engine::Runtime& runtime) {
        if (frames == 0) {
            mark = Clock::now();
            // The canyon's mesh (the menu's comes after the match).
            if (const auto* nav = runtime.GetSystem<Engine::NavigationSystem>()) {
                s.navigation = nav->LastBuildMilliseconds();
                s.navigationCached = nav->LastBuildFromCache();
            }
        }
        else if (frames == 1) s.firstFrame = since(mark);
        ++frames;
    };
    Managers::HeadlessMatch::Run(game.runtime, options);
    game.runtime.RemoveSceneLoadedListener(listener);
    return s;
}

// Milliseconds of the whole program `thicket --headless` for a match of two frames: process
// start, start-up, two frames and exit; -1 if the program is not beside this one.
double MeasureProcess() {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return -1;
    const auto program = self.parent_path() / "thicket";
    if (!std::filesystem::exists(program)) return -1;
    Folder folder;
    const std::string command =
        fmt::format("'{}' --headless --mode deathmatch --seed 11 --seconds 0.034 --autoplay --data-dir '{}' >/dev/null 2>&1",
                    program.string(), folder.path.string());
    const auto begin = Clock::now();
    const int status = std::system(command.c_str());
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
    return status == 0 ? ms : -1;
}

template <class T>
T Median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? T{} : values[values.size() / 2];
}

void PrintStartup() {
    constexpr int Runs = 5;
    std::vector<double> systems, menu, arena, firstFrame, total, process, navigation;
    int cached = 0;
    for (int i = 0; i < Runs; ++i) {
        const Startup s = MeasureStartup();
        systems.push_back(s.systems);
        menu.push_back(s.menu);
        arena.push_back(s.arena);
        firstFrame.push_back(s.firstFrame);
        total.push_back(s.Total());
        navigation.push_back(s.navigation);
        cached += s.navigationCached ? 1 : 0;
        process.push_back(MeasureProcess());
    }
    std::printf("\nstart-up of a headless Deathmatch, median of %d, milliseconds:\n", Runs);
    std::printf("  systems %.1f, menu loaded %.1f, canyon loaded %.1f, first play frame %.1f; in process %.1f (target under 60)\n",
                Median(systems), Median(menu), Median(arena), Median(firstFrame), Median(total));
    std::printf("  of the canyon's load, its navigation mesh %.1f (read from the cache folder in %d of %d runs)\n",
                Median(navigation), cached, Runs);
    const double p = Median(process);
    if (p >= 0)
        std::printf("  the whole program for a two-frame match, start to exit: %.1f\n", p);
    else
        std::printf("  the whole program: not measured (thicket not found beside this benchmark, or it failed)\n");
}

}  // namespace

#ifndef THICKET_BUILD_TYPE
#define THICKET_BUILD_TYPE ""
#endif

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The figures are those of the build that runs: the release preset's are the ones to quote.
    const std::string_view buildType = THICKET_BUILD_TYPE;
    std::printf("\nbuild type: %s%s\n", buildType.empty() ? "not set" : THICKET_BUILD_TYPE,
                buildType == "Release" ? "" : " (the figures to quote are build/release/bin/match_bench's)");
    std::printf("simulated time / wall-clock time, and / this thread's processor time (one core, seed %llu):\n",
                static_cast<unsigned long long>(Seed));
    if (canyon)
        std::printf("  canyon, %3d characters: wall %7.1f, processor %7.1f (target at least 1000); %.2f us per living character-frame\n",
                    canyon->characters, canyon->Ratio(), canyon->CpuRatio(), canyon->PerLiving());
    if (canyon && canyonSwept && canyonSwept->CpuRatio() > 0)
        std::printf("  canyon, every move swept:  wall %7.1f, processor %7.1f; the movers' flat-ground shortcut: %.2fx\n",
                    canyonSwept->Ratio(), canyonSwept->CpuRatio(), canyon->CpuRatio() / canyonSwept->CpuRatio());
    // Processor time per living character per frame, against the 8-character bench arena:
    // 1 while the cost grows in proportion to the characters alive.
    const Measure* base = arena.count(8) ? &arena.at(8) : nullptr;
    for (const auto& [characters, m] : arena) {
        std::printf("  bench arena, %3d characters: wall %7.1f, processor %7.1f; %.2f us per living character-frame",
                    characters, m.Ratio(), m.CpuRatio(), m.PerLiving());
        if (base && base->PerLiving() > 0)
            std::printf(", %.2fx that at 8%s", m.PerLiving() / base->PerLiving(), characters == 128 ? " (target at most 1.5)" : "");
        std::printf("\n");
    }
    PrintStartup();
    benchmark::Shutdown();
    return 0;
}
