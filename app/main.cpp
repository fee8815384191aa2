#include <cmath>
#include <cstdio>

#include "app/AppOptions.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace {

constexpr float HeadlessFrameSeconds = 1.0f / 60.0f;
constexpr int DefaultHeadlessFrames = 600;

int RunHeadless(const App::AppOptions& options) {
    Engine::RuntimeOptions runtimeOptions;
    runtimeOptions.seed = options.seed;
    Engine::Runtime runtime(std::move(runtimeOptions));

    int frames = DefaultHeadlessFrames;
    if (options.frames) frames = *options.frames;
    if (options.seconds) frames = static_cast<int>(std::ceil(*options.seconds / HeadlessFrameSeconds - 1e-9));

    runtime.LoadScene(options.scene);
    runtime.Frame(HeadlessFrameSeconds);
    if (runtime.ActiveScene().Name() != options.scene) {
        std::fprintf(stderr, "thicket: the scene '%s' could not be loaded\n", options.scene.c_str());
        return 1;
    }
    runtime.RunFrames(frames - 1, HeadlessFrameSeconds);
    std::printf("thicket: headless run of scene '%s' with seed %llu: %llu frames, %.2f simulated seconds, "
                "%zu objects, %zu components\n",
                options.scene.c_str(), static_cast<unsigned long long>(options.seed),
                static_cast<unsigned long long>(runtime.GetTime().FrameCount()), runtime.GetTime().TimeSinceStart(),
                runtime.LiveObjectCount(), runtime.LiveComponentCount());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    App::AppOptions options;
    if (auto exitCode = App::ParseCommandLine(argc, argv, options)) return *exitCode;
    if (!options.headless) Engine::Debug::Log("this build has no window yet; running headless");
    return RunHeadless(options);
}
