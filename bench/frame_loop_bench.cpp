// Frame-loop overhead: 10,000 components with empty per-frame handlers against a plain loop of
// 10,000 virtual calls, measured side by side in one run; and heap allocations per frame once
// the loop is warm.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "tests/support/AllocationCounter.h"  // counts this program's allocations

namespace {

constexpr int Count = 10000;

// The handler does nothing, so the time measured is the engine's cost of reaching it.
class Idle : public Engine::Component {
public:
    void Update() override {}
};

struct Plain {
    virtual ~Plain() = default;
    virtual void Update() = 0;
};
struct PlainIdle final : Plain {
    // noinline and the memory clobber keep the compiler from removing the calls, which would leave
    // the baseline with nothing to measure.
    __attribute__((noinline)) void Update() override { benchmark::ClobberMemory(); }
};

// Built on first use and shared by BM_FrameLoop and the allocation count in main. It is never
// deleted, and its first frame runs before it is handed out, so that frame's work stays out of the
// timing.
Engine::Runtime& World() {
    static Engine::Runtime* runtime = [] {
        auto* r = new Engine::Runtime();
        for (int i = 0; i < Count; ++i) r->CreateObject("idle").AddComponent<Idle>();
        r->Frame(1.0f / 60.0f);
        return r;
    }();
    return *runtime;
}

void BM_FrameLoop(benchmark::State& state) {
    Engine::Runtime& runtime = World();
    for (auto _ : state) runtime.Frame(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * Count);
}
BENCHMARK(BM_FrameLoop)->Unit(benchmark::kMicrosecond);

void BM_PlainVirtualLoop(benchmark::State& state) {
    std::vector<std::unique_ptr<Plain>> objects;
    for (int i = 0; i < Count; ++i) objects.push_back(std::make_unique<PlainIdle>());
    for (auto _ : state)
        for (auto& o : objects) o->Update();
    state.SetItemsProcessed(state.iterations() * Count);
}
BENCHMARK(BM_PlainVirtualLoop)->Unit(benchmark::kMicrosecond);

class Collector : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> perIteration;
    void ReportRuns(const std::vector<Run>& runs) override {
        // Aggregates such as means are skipped. Both benchmarks report in microseconds, so main
        // can divide one time by the other.
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration) perIteration[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Collector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // Allocations in steady state: warm up, then count over a few hundred frames.
    Engine::Runtime& runtime = World();
    for (int i = 0; i < 60; ++i) runtime.Frame(1.0f / 60.0f);
    constexpr int Frames = 300;
    // Whatever allocates between Start and Stop is counted, so only the frames may run there.
    AllocationCounter::Start();
    for (int i = 0; i < Frames; ++i) runtime.Frame(1.0f / 60.0f);
    const double perFrame = static_cast<double>(AllocationCounter::Stop()) / Frames;

    // These keys must match the registered function names. A benchmark left out by
    // --benchmark_filter reads as 0, hence the test of `plain` before dividing.
    const double loop = reporter.perIteration["BM_FrameLoop"];
    const double plain = reporter.perIteration["BM_PlainVirtualLoop"];
    if (plain > 0)
        std::printf("frame loop / plain virtual loop: %.2f (target under 3)\n", loop / plain);
    std::printf("heap allocations per frame in steady state: %.2f (target 0)\n", perFrame);
    benchmark::Shutdown();
    return 0;
}
