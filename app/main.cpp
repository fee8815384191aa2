#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

#include "app/AppOptions.h"
#include "app/AppSystems.h"
#include "app/MatchSummary.h"
#include "app/QuitSignals.h"
#include "engine/adscreen/AdScreen.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/MixerAudioBackend.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/InputSystem.h"
#include "engine/render/AnimationLibrary.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/Presentation.h"
#include "engine/ui/UiSystem.h"
#include "engine/window/Window.h"
#include "engine/window/WindowError.h"
#include "Bots/Autoplay.h"
#include "Managers/HeadlessMatch.h"
#include "Room/RoomManager.h"

namespace {

constexpr float FixedFrameSeconds = 1.0f / 60.0f;
constexpr int DefaultHeadlessFrames = 600;
constexpr double DefaultMatchSeconds = 120;

Engine::RuntimeOptions MakeRuntimeOptions(const App::AppOptions& options) {
    Engine::RuntimeOptions runtimeOptions;
    runtimeOptions.seed = options.seed;
    if (options.now) runtimeOptions.clock = App::FixedClockAt(*options.now);
    return runtimeOptions;
}

// The frame count asked for by --frames or --seconds (of fixed 1/60 s frames), if any.
int RequestedFrames(const App::AppOptions& options, int fallback) {
    if (options.frames) return *options.frames;
    if (options.seconds) return static_cast<int>(std::ceil(*options.seconds / FixedFrameSeconds - 1e-9));
    return fallback;
}

bool SceneLoaded(Engine::Runtime& runtime, const App::AppOptions& options) {
    if (runtime.ActiveScene().Name() == options.scene) return true;
    std::fprintf(stderr, "thicket: the scene '%s' could not be loaded\n", options.scene.c_str());
    return false;
}

bool InstallOrReport(Engine::Runtime& runtime, const App::AppOptions& options) {
    std::string error;
    if (App::InstallCommonSystems(runtime, options, error)) return true;
    std::fprintf(stderr, "thicket: %s\n", error.c_str());
    return false;
}

// A whole match as a player would play it, from the start screen back to it; prints a summary
// and, with --report, writes the report.
int RunHeadlessMatch(Engine::Runtime& runtime, const App::AppOptions& options) {
    using Development::Managers::HeadlessMatch;
    Development::Managers::HeadlessMatchOptions match;
    match.Mode = HeadlessMatch::ParseMode(options.mode.value_or("deathmatch")).value();
    match.Seconds = options.seconds ? *options.seconds
                    : options.frames ? *options.frames * static_cast<double>(FixedFrameSeconds)
                                     : DefaultMatchSeconds;
    match.ReportPath = options.report;
    match.NumberOfBots = options.bots;
    match.Autoplay = options.autoplay;
    match.StopRequested = App::QuitSignalled;
    std::string report;
    try {
        report = HeadlessMatch::Run(runtime, match);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "thicket: the headless match failed: %s\n", e.what());
        return 1;
    }
    std::fputs(App::FormatMatchSummary(report).c_str(), stdout);
    if (!options.report.empty()) std::printf("thicket: report written to '%s'\n", options.report.c_str());
    // A reward that was lost is a failed run, whatever else went well.
    return App::RewardSaved(report) ? 0 : 1;
}

int RunHeadless(const App::AppOptions& options) {
    Engine::Runtime runtime(MakeRuntimeOptions(options));
    if (!InstallOrReport(runtime, options)) return 1;
    // A long simulation needs the widgets' state, not their drawing.
    runtime.GetSystem<Engine::UiSystem>()->DrawHeadless = false;
    // Nor the animators' bone poses and the grass's fades: nobody watches.
    runtime.AddSystem<Engine::Presentation>().Asleep = true;
    // State-only audio: sources keep their whole state without a device.
    runtime.AddSystem<Engine::AudioSystem>();
    if (options.mode || !options.sceneGiven) return RunHeadlessMatch(runtime, options);

    const int frames = RequestedFrames(options, DefaultHeadlessFrames);
    runtime.LoadScene(options.scene);
    runtime.Frame(FixedFrameSeconds);
    if (!SceneLoaded(runtime, options)) return 1;
    for (int frame = 1; frame < frames && !App::QuitSignalled(); ++frame) runtime.Frame(FixedFrameSeconds);
    if (App::QuitSignalled()) runtime.Quit();
    std::printf("thicket: headless run of scene '%s' with seed %llu: %llu frames, %.2f simulated seconds, "
                "%zu objects, %zu components\n",
                options.scene.c_str(), static_cast<unsigned long long>(options.seed),
                static_cast<unsigned long long>(runtime.GetTime().FrameCount()), runtime.GetTime().TimeSinceStart(),
                runtime.LiveObjectCount(), runtime.LiveComponentCount());
    return 0;
}

int RunWindowed(const App::AppOptions& options) {
    Engine::Runtime runtime(MakeRuntimeOptions(options));
    if (!InstallOrReport(runtime, options)) return 1;
    // In a window the simulated advertisements are shown full screen; headless they run out by
    // themselves.
    Engine::AdScreen::Attach(runtime);
    auto& ui = *runtime.GetSystem<Engine::UiSystem>();
    auto& input = *runtime.GetSystem<Engine::InputSystem>();
    auto& renderer = runtime.AddSystem<Engine::Renderer>(runtime);

    const bool capture = !options.screenshot.empty();
    Engine::WindowOptions windowOptions;
    if (capture) {
        // Reproducible pictures: no waiting for the display, fixed frame times.
        windowOptions.vsync = false;
        windowOptions.targetFrameRate = 0;
        windowOptions.allowOffscreen = true;  // a picture needs no visible window
        windowOptions.pauseWhenInactive = false;
        windowOptions.followDisplaySettings = false;
    }
    Engine::Window* window = nullptr;
    try {
        window = &runtime.AddSystem<Engine::Window>(runtime, renderer, windowOptions);
    } catch (const Engine::WindowError& e) {
        std::fprintf(stderr, "thicket: cannot open a window (%s); use --headless to run without one\n", e.what());
        return 1;
    }
    window->AddInputSink(&input);
    window->AddOverlay(&ui);
    ui.SetWorldToScreen([&renderer](const Engine::Vector3& world, Engine::Vector2& screen) {
        const Engine::Camera* camera = renderer.MainCamera();
        return camera && camera->WorldToScreen(world, screen);
    });
    // After the window: a run that cannot show anything should not probe the sound devices.
    runtime.AddSystem<Engine::AudioSystem>(Engine::MixerAudioBackend::Open());

    const int lastFrame = RequestedFrames(options, capture ? 1 : 0);  // 0: until the window closes
    // A demonstration: the player picks the mode, the character plays.
    std::optional<Development::Bots::Autoplay> autoplay;
    if (options.autoplay) autoplay.emplace(runtime);
    if (options.bots) {
        // Every arena that loads gets the asked-for number of bots, before its room spawns them.
        runtime.AddSceneLoadedListener([&runtime, bots = *options.bots](Engine::Scene&) {
            if (auto* rooms = runtime.FindObjectOfType<Development::Room::RoomManager>()) rooms->NumberOfBots = bots;
        });
    }
    runtime.LoadScene(options.scene);
    for (int frame = 1; !runtime.QuitRequested(); ++frame) {
        // A quit signal closes the game as closing its window does.
        if (App::QuitSignalled()) {
            runtime.Quit();
            break;
        }
        // Minimised or out of focus: the game is paused and plays no frames until it is back.
        if (window->WaitWhilePaused()) {
            --frame;
            continue;
        }
        const float dt = capture ? FixedFrameSeconds : window->WaitForNextFrame();
        runtime.Frame(dt);
        if (frame == 1 && !SceneLoaded(runtime, options)) return 1;
        if (capture && frame == lastFrame) {
            if (!window->CaptureScreenshot(options.screenshot)) {
                std::fprintf(stderr, "thicket: the screenshot '%s' could not be written\n", options.screenshot.c_str());
                return 1;
            }
            std::printf("thicket: frame %d written to '%s' (%dx%d)\n", frame, options.screenshot.c_str(),
                        window->DrawableWidth(), window->DrawableHeight());
            return 0;
        }
        if (lastFrame > 0 && frame >= lastFrame) break;
    }
    return 0;
}

}  // namespace

// Without --headless the game opens a window. Where there is no display it does not fall back
// to a simulation silently: it says so in one line and exits with status 1, because a player
// who asked for the window must not wait for one that never comes (scripts/run picks
// --headless itself when there is no display).
int main(int argc, char** argv) {
    App::AppOptions options;
    if (auto exitCode = App::ParseCommandLine(argc, argv, options)) return *exitCode;
    App::InstallQuitSignals();
    return options.headless ? RunHeadless(options) : RunWindowed(options);
}
