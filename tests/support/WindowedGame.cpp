/*
 * Runs the game in an SDL window and drives it through SDL's event queue, which the following
 * frame takes up. The constructor adds the game's systems first, then the renderer, then the
 * window that draws with it, and last ties input, interface and camera to that window. Members
 * acting on a widget find it by path, aim at its centre and step frames between events, while
 * others read back focus, the current window and pixels.
 */
#include "support/WindowedGame.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>

#include "Managers/GameSystems.h"
#include "UI/LoadingScreen.h"
#include "UI/Window.h"
#include "UI/WindowManager.h"
#include "engine/audio/AudioSystem.h"
#include "engine/input/InputSystem.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/render/AnimationLibrary.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/services/PlatformServices.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "engine/window/Window.h"
#include "support/TestSupport.h"

namespace Testing {

namespace {

constexpr float FrameSeconds = 1.0f / 60.0f;

}  // namespace

// Channels are judged apart, not summed: at tolerance 12, 100,100,100 is near 112,88,100 but not
// near 113,100,100.
bool Near(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

std::string Text(Rgb c) { return fmt::format("{},{},{}", c.r, c.g, c.b); }

// SDL returns 1 only for an event really queued, so one dropped by a filter (0) fails the test as
// an error does. The assertion leaves this function alone; the caller carries on.
void PushEvent(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

void PushMouseMove(int x, int y) {
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = x;
    motion.motion.y = y;
    PushEvent(motion);
}

namespace {

void PushLeftButton(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    PushEvent(e);
}

// The middle of a widget on the screen, in whole pixels.
bool Middle(Engine::Runtime& runtime, const std::string& path, int& x, int& y) {
    Engine::SceneObject* target = runtime.Find(path);
    // `x` and `y` stay untouched when nothing is found. An object that is found must carry a
    // RectTransform, which is used unchecked.
    if (!target) return false;
    const Engine::Rect r = target->GetComponent<Engine::RectTransform>()->ScreenRect();
    // The cast drops the fraction: left edge 10 and width 25 give 22.5, so 22.
    x = static_cast<int>(r.x + r.width * 0.5f);
    y = static_cast<int>(r.y + r.height * 0.5f);
    return true;
}

}  // namespace

void PushClick(int x, int y) {
    PushMouseMove(x, y);
    for (const Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) PushLeftButton(type, x, y);
}

void PushKey(Uint32 type, SDL_Keycode key) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    PushEvent(e);
}

void PushKeyPress(SDL_Keycode key) {
    PushKey(SDL_KEYDOWN, key);
    PushKey(SDL_KEYUP, key);
}

void PushWindowEvent(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    PushEvent(e);
}

WindowedGameOptions WiredByHand(uint64_t seed) {
    WindowedGameOptions options;
    options.seed = seed;
    options.gameSystems = false;
    return options;
}

WindowedGameOptions LikeTheProgram() {
    WindowedGameOptions options;
    options.uncapped = false;
    options.audio = true;
    return options;
}

WindowedGame::WindowedGame(const std::filesystem::path& folder, const WindowedGameOptions& options)
    : runtime(RealData(options.seed)) {
    Engine::PlatformServicesOptions services;
    services.DataFolder = folder;
    services.RemoteSettingsSource = std::string();
    // Either branch must set both `ui` and `input`: the wiring below and the destructor use them
    // unchecked.
    if (options.gameSystems) {
        Development::Managers::InstallGameSystems(runtime, std::move(services));
        ui = runtime.GetSystem<Engine::UiSystem>();
        input = runtime.GetSystem<Engine::InputSystem>();
    } else {
        Engine::PlatformServices::Install(runtime, std::move(services));
        runtime.AddSystem<Engine::PhysicsWorld>(runtime);
        runtime.AddSystem<Engine::NavigationSystem>(runtime);
        Engine::AnimationLibrary::Of(runtime);
        ui = &runtime.AddSystem<Engine::UiSystem>(runtime);
        input = &runtime.AddSystem<Engine::InputSystem>(runtime);
    }
    // Comes before the window, whose constructor takes a reference to it.
    renderer = &runtime.AddSystem<Engine::Renderer>(runtime);
    Engine::WindowOptions windowOptions;
    windowOptions.width = options.width;
    windowOptions.height = options.height;
    windowOptions.vsync = false;
    // When not uncapped, the field is left alone so that the default of WindowOptions holds.
    if (options.uncapped) windowOptions.targetFrameRate = 0;
    windowOptions.pauseWhenInactive = options.pauseWhenInactive;
    window = &runtime.AddSystem<Engine::Window>(runtime, *renderer, windowOptions);
    if (options.deviceInput) window->AddInputSink(input);
    window->AddOverlay(ui);
    // The camera is asked for on every call, so a change of main camera is followed; without one
    // the answer is false and `screen` is not written. The lambda keeps `this`, which stays valid
    // because the class can't be copied.
    ui->SetWorldToScreen([this](const Engine::Vector3& world, Engine::Vector2& screen) {
        const Engine::Camera* camera = renderer->MainCamera();
        return camera && camera->WorldToScreen(world, screen);
    });
    if (options.audio) runtime.AddSystem<Engine::AudioSystem>();
}

// The sink and the overlay are not the window's: taken back before the runtime closes it.
WindowedGame::~WindowedGame() {
    window->RemoveInputSink(input);
    window->RemoveOverlay(ui);
}

void WindowedGame::Frames(int count) {
    // The step doesn't depend on the real clock: 60 frames are one second of game time however
    // long they take.
    for (int i = 0; i < count; ++i) runtime.Frame(FrameSeconds);
}

Rgb WindowedGame::Pixel(int x, int y) {
    int w = 0, h = 0;
    // The read comes first because the bounds test needs the `w` and `h` it fills in. Each call
    // reads the whole picture again, even for a neighbouring pixel.
    if (!window->ReadPixels(pixels, w, h) || x < 0 || y < 0 || x >= w || y >= h) return {-1, -1, -1};
    // Rows are packed at three bytes a pixel: in a picture 1280 wide, (10, 2) starts at (2 * 1280
    // + 10) * 3 = 7710.
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3;
    return {pixels[i], pixels[i + 1], pixels[i + 2]};
}

void WindowedGame::Keep(const std::string& name) const {
    if (const char* dir = std::getenv("THICKET_SCREENSHOT_DIR")) {
        // A failed write fails the test but lets it go on.
        EXPECT_TRUE(window->CaptureScreenshot(std::filesystem::path(dir) / name));
    }
}

std::string WindowedGame::Focused() const {
    const Engine::SceneObject* f = ui->FocusedWidget();
    return f ? f->Name() : "(none)";
}

std::string WindowedGame::CurrentWindow() {
    auto* manager = runtime.FindObjectOfType<Development::UI::WindowManager>();
    Development::UI::Window* w = manager ? manager->CurrentWindow() : nullptr;
    return w ? w->Host().Name() : "-";
}

Engine::PreferenceStore& WindowedGame::Store() { return *runtime.GetSystem<Engine::PreferenceStore>(); }

void WindowedGame::Press(SDL_Keycode key) {
    for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        PushKey(type, key);
        Frames(1);
    }
}

bool WindowedGame::MoveFocusTo(const std::string& name, SDL_Keycode key, int steps) {
    // Focus is checked before each press, so a widget already focused costs no key. Only names are
    // compared: another widget of the same name also ends the search.
    for (int i = 0; i < steps && Focused() != name; ++i) Press(key);
    // Checks once more, since the loop can end right after its last press.
    return Focused() == name;
}

void WindowedGame::Click(const std::string& path) {
    int x = 0, y = 0;
    // A missing widget ends the click before any event is queued. The centre is taken once, so a
    // widget still moving may have left the pointer by the time the button goes down.
    ASSERT_TRUE(Middle(runtime, path, x, y)) << path;
    PushMouseMove(x, y);
    Frames(1);
    for (const Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        PushLeftButton(type, x, y);
        Frames(1);
    }
}

void WindowedGame::Wheel(const std::string& path, int steps) {
    int x = 0, y = 0;
    ASSERT_TRUE(Middle(runtime, path, x, y)) << path;
    PushMouseMove(x, y);
    Frames(1);
    // The sign gives the direction and the size the number of events: -3 sends three events of -1.
    // Zero only moves the pointer and waits.
    for (int i = 0; i < std::abs(steps); ++i) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = steps < 0 ? -1 : 1;
        // SDL carries the step in both fields; left at zero, this one would contradict `y`.
        e.wheel.preciseY = static_cast<float>(e.wheel.y);
        e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        PushEvent(e);
        Frames(1);
    }
    Frames(30);
}

void WindowedGame::WaitOutSplash(int maxFrames) {
    // Looked up once; with no splash, no frame is played. Running out of `maxFrames` is not
    // reported.
    auto* splash = runtime.FindObjectOfType<Development::UI::LoadingScreen>(true);
    for (int i = 0; i < maxFrames && splash && splash->Host().ActiveInHierarchy(); ++i) Frames(1);
}

}  // namespace Testing
