// Physics and navigation costs, side by side in one run:
// - one physics step of a match-sized world (8 walking characters, 100 flying projectiles,
//   200 static boxes) against a step of the same world with nothing moving;
// - path queries on an 80 x 80 arena mesh with scattered obstacles;
// - heap allocations per step once the busy world is warm (ours and Bullet's);
// - the bots' kind of ray casts and the projectiles' sweeps through the world's trees of static
//   colliders against the same through Bullet's walk of its broadphase.
// - the step's box refresh of the bodies that can be awake against Bullet's refresh of every object.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <bullet/LinearMath/btAlignedAllocator.h>
#pragma GCC diagnostic pop

#include "engine/core/Runtime.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsMaterial.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace {

std::atomic<long> allocations{0};
std::atomic<bool> counting{false};

void* CountedBulletAlloc(size_t size) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size);
}
void BulletFree(void* p) { std::free(p); }

using namespace Engine;

constexpr float Step = Time::DefaultFixedDeltaTime;
constexpr float Arena = 80;

// A match-sized arena: ground, walls and crates; optionally characters and projectiles.
struct Match {
    Runtime runtime;
    PhysicsWorld& world;
    std::vector<CharacterController*> movers;
    std::vector<Rigidbody*> shots;
    int frame = 0;

    explicit Match(bool moving) : runtime(RuntimeOptions{}), world(runtime.AddSystem<PhysicsWorld>(runtime)) {
        Random& random = runtime.GetRandom();
        auto box = [&](Vector3 at, Vector3 size) {
            SceneObject& o = runtime.CreateObject("box");
            o.SetPosition(at);
            o.AddComponent<BoxCollider>()->SetSize(size);
        };
        box({0, -0.5f, 0}, {Arena, 1, Arena});
        box({Arena / 2, 2, 0}, {1, 4, Arena});
        box({-Arena / 2, 2, 0}, {1, 4, Arena});
        box({0, 2, Arena / 2}, {Arena, 4, 1});
        box({0, 2, -Arena / 2}, {Arena, 4, 1});
        for (int i = 0; i < 195; ++i)
            box({random.Range(-36.0f, 36.0f), 0.75f, random.Range(-36.0f, 36.0f)},
                {random.Range(0.5f, 3.0f), 1.5f, random.Range(0.5f, 3.0f)});
        if (!moving) return;
        const int player = runtime.GetLayers().NameToLayer("Player");
        const int projectile = runtime.GetLayers().NameToLayer("Projectile");
        auto bouncy = runtime.Resources().LoadAsset<PhysicsMaterial>("Materials\\Bouncy");
        for (int i = 0; i < 8; ++i) {
            SceneObject& o = runtime.CreateObject("hero");
            o.SetLayer(player);
            o.SetPosition({-28.0f + 8.0f * static_cast<float>(i), 0, -30});
            auto* mover = o.AddComponent<CharacterController>();
            mover->SetCenter({0, 1, 0});
            movers.push_back(mover);
        }
        for (int i = 0; i < 100; ++i) {
            SceneObject& o = runtime.CreateObject("shot");
            o.SetLayer(projectile);
            o.SetPosition({random.Range(-38.0f, 38.0f), 1, random.Range(-38.0f, 38.0f)});
            auto* sphere = o.AddComponent<SphereCollider>();
            sphere->SetRadius(0.15f);
            sphere->SetMaterial(bouncy);
            auto* body = o.AddComponent<Rigidbody>();
            body->SetUseGravity(false);
            body->SetFreezeRotation(true);
            body->SetCollisionDetectionMode(CollisionDetectionMode::ContinuousDynamic);
            const float a = random.Range(0.0f, 6.28f);
            body->SetVelocity({20 * std::cos(a), 0, 20 * std::sin(a)});
            shots.push_back(body);
        }
    }

    // What a match does around each physics step: characters walk, projectiles hold their speed.
    void Frame() {
        for (size_t m = 0; m < movers.size(); ++m) {
            const float a = static_cast<float>(frame) * 0.02f + static_cast<float>(m);
            movers[m]->Move({0.12f * std::cos(a), -0.05f, 0.12f * std::sin(a)});
        }
        for (Rigidbody* s : shots) {
            Vector3 v = s->Velocity();
            v.y = 0;
            s->SetVelocity(v.Normalized() * 20.0f);
        }
        runtime.Frame(Step);
        ++frame;
    }
};

Match& Busy() {
    static Match* m = [] {
        auto* match = new Match(true);
        for (int i = 0; i < 200; ++i) match->Frame();
        return match;
    }();
    return *m;
}

Match& Still() {
    static Match* m = [] {
        auto* match = new Match(false);
        for (int i = 0; i < 200; ++i) match->Frame();
        return match;
    }();
    return *m;
}

void BM_StepBusyWorld(benchmark::State& state) {
    Match& m = Busy();
    for (auto _ : state) m.Frame();
}
BENCHMARK(BM_StepBusyWorld)->Unit(benchmark::kMicrosecond);

void BM_StepStillWorld(benchmark::State& state) {
    Match& m = Still();
    for (auto _ : state) m.Frame();
}
BENCHMARK(BM_StepStillWorld)->Unit(benchmark::kMicrosecond);

// The busy world's step with the projectiles' own sweeps through Bullet's walk of its
// broadphase instead of the world's trees of static colliders.
void BM_StepBusyWorldBulletCasts(benchmark::State& state) {
    Match& m = Busy();
    m.world.SetStaticCastTrees(false);
    for (auto _ : state) m.Frame();
    m.world.SetStaticCastTrees(true);
}
BENCHMARK(BM_StepBusyWorldBulletCasts)->Unit(benchmark::kMicrosecond);

// The busy world's step with Bullet's own box refresh: every object of the world looked at,
// and the moving projectiles' pairs among the resting boxes found by walking Bullet's tree.
void BM_StepBusyWorldEveryObject(benchmark::State& state) {
    Match& m = Busy();
    m.world.SetAwakeBoxRefresh(false);
    for (auto _ : state) m.Frame();
    m.world.SetAwakeBoxRefresh(true);
}
BENCHMARK(BM_StepBusyWorldEveryObject)->Unit(benchmark::kMicrosecond);

// Rays as the bots cast their lanes (level, 0.3 m above the ground, up to 40 m, past characters
// and projectiles, triggers ignored) in the busy world as it stands; Arg 1: through the world's
// trees, 0: through Bullet's walk. One iteration casts 1000 rays.
void BM_RaycastBusyWorld(benchmark::State& state) {
    Match& m = Busy();
    static const std::vector<std::pair<Vector3, Vector3>> rays = [] {
        Random random(5);
        std::vector<std::pair<Vector3, Vector3>> list;
        for (int i = 0; i < 1000; ++i) {
            const float a = random.Range(0.0f, 6.28f);
            list.emplace_back(Vector3{random.Range(-36.0f, 36.0f), 0.3f, random.Range(-36.0f, 36.0f)},
                              Vector3{std::cos(a), 0, std::sin(a)});
        }
        return list;
    }();
    const uint32_t mask = PhysicsWorld::AllLayers & ~m.runtime.GetLayers().GetMask({"Player", "Projectile"});
    m.world.SetStaticCastTrees(state.range(0) != 0);
    int hits = 0;
    for (auto _ : state)
        for (const auto& [from, direction] : rays)
            hits += m.world.Raycast(from, direction, 40.0f, mask, QueryTriggerInteraction::Ignore).has_value();
    m.world.SetStaticCastTrees(true);
    benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_RaycastBusyWorld)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// ---- Navigation ----

struct NavArena {
    Runtime runtime;
    NavigationSystem& nav;
    std::vector<std::pair<Vector3, Vector3>> queries;
    NavMeshPath path;
    double buildMs = 0;

    NavArena() : runtime(RuntimeOptions{}), nav(runtime.AddSystem<NavigationSystem>(runtime)) {
        Random& random = runtime.GetRandom();
        auto box = [&](Vector3 at, Vector3 size, int layer) {
            SceneObject& o = runtime.CreateObject("box");
            o.SetPosition(at);
            o.SetLayer(layer);
            o.AddComponent<BoxCollider>()->SetSize(size);
        };
        box({0, -0.5f, 0}, {Arena, 1, Arena}, runtime.GetLayers().NameToLayer("Ground"));
        for (int i = 0; i < 60; ++i)
            box({random.Range(-36.0f, 36.0f), 1, random.Range(-36.0f, 36.0f)},
                {random.Range(1.0f, 6.0f), 2, random.Range(1.0f, 6.0f)}, 0);
        nav.Rebuild();
        buildMs = nav.LastBuildMilliseconds();
        path.corners.reserve(256);
        while (queries.size() < 1000) {
            const auto a = nav.SamplePosition({random.Range(-38.0f, 38.0f), 0, random.Range(-38.0f, 38.0f)}, 1);
            const auto b = nav.SamplePosition({random.Range(-38.0f, 38.0f), 0, random.Range(-38.0f, 38.0f)}, 1);
            if (a && b && nav.FindPath(*a, *b).IsValid()) queries.emplace_back(*a, *b);
        }
    }
};

NavArena& Nav() {
    static NavArena* arena = new NavArena();
    return *arena;
}

void BM_PathQuery(benchmark::State& state) {
    NavArena& a = Nav();
    size_t i = 0;
    for (auto _ : state) {
        const auto& [from, to] = a.queries[i++ % a.queries.size()];
        benchmark::DoNotOptimize(a.nav.CalculatePath(from, to, a.path));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_PathQuery)->Unit(benchmark::kMicrosecond);

class Collector : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> perIteration;  // microseconds
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration) perIteration[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

// Counting allocator for this program only; malloc/free underneath.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

int main(int argc, char** argv) {
    btAlignedAllocSetCustom(&CountedBulletAlloc, &BulletFree);
    benchmark::Initialize(&argc, argv);
    Collector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    Match& busy = Busy();
    for (int i = 0; i < 100; ++i) busy.Frame();
    allocations = 0;
    counting = true;
    constexpr int Frames = 500;
    for (int i = 0; i < Frames; ++i) busy.Frame();
    counting = false;
    const double perStep = static_cast<double>(allocations.load()) / Frames;

    const double stepBusy = reporter.perIteration["BM_StepBusyWorld"];
    const double stepStill = reporter.perIteration["BM_StepStillWorld"];
    const double query = reporter.perIteration["BM_PathQuery"];
    const double stepBulletCasts = reporter.perIteration["BM_StepBusyWorldBulletCasts"];
    const double stepEveryObject = reporter.perIteration["BM_StepBusyWorldEveryObject"];
    const double raysTrees = reporter.perIteration["BM_RaycastBusyWorld/1"];
    const double raysBullet = reporter.perIteration["BM_RaycastBusyWorld/0"];
    if (raysTrees > 0 && raysBullet > 0)
        std::printf("lane-like ray casts in the busy world, Bullet's walk / the world's trees: %.1f (%.2f / %.2f us a ray)\n",
                    raysBullet / raysTrees, raysBullet / 1000, raysTrees / 1000);
    if (stepBusy > 0 && stepBulletCasts > 0)
        std::printf("busy physics step, the projectiles' sweeps through Bullet's walk / through the trees: %.2f\n",
                    stepBulletCasts / stepBusy);
    if (stepBusy > 0 && stepEveryObject > 0)
        std::printf("busy physics step, Bullet's box refresh of every object / of the awake ones: %.2f\n",
                    stepEveryObject / stepBusy);
    if (stepBusy > 0 && stepStill > 0)
        std::printf("physics step, 8 characters + 100 projectiles + 200 boxes / same world standing still: %.1f\n",
                    stepBusy / stepStill);
    if (query > 0)
        std::printf("path queries per second on the 80 x 80 arena: %.0f (%.1f us each; Detour's own figure: a few us)\n",
                    1e6 / query, query);
    std::printf("navigation mesh of the 80 x 80 arena: %zu polygons, built in %.0f ms (target well under 1000)\n",
                Nav().nav.PolygonCount(), Nav().buildMs);
    std::printf("heap allocations per physics step in steady state: %.2f (target 0)\n", perStep);
    benchmark::Shutdown();
    return 0;
}
