#pragma once
// The game in a real window for the window tests (run on a virtual display through
// tests/engine/window/with_display.sh): the window wired to the game as the program wires it,
// fixed frames, the device events a player makes, and what the window shows.
//
// The free Push* functions only queue SDL events: the next frame plays all of them at once.
// The members that press, click or turn the wheel play a frame after each event, as a hand
// would, so the game sees the pointer arrive before the button goes down.
#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"

namespace Engine {
class InputSystem;
class PreferenceStore;
class Renderer;
class UiSystem;
class Window;
}  // namespace Engine

namespace Testing {

// A pixel read back from the window; {-1, -1, -1} where there was none.
struct Rgb {
    int r, g, b;
};

// Every channel within `tolerance` of the other colour's.
bool Near(Rgb a, Rgb b, int tolerance = 12);
// "r,g,b", for failure messages.
std::string Text(Rgb c);

void PushEvent(SDL_Event e);
void PushMouseMove(int x, int y);
// The pointer moved to (x, y), the left button down and up there, all queued together.
void PushClick(int x, int y);
void PushKey(Uint32 type, SDL_Keycode key);
// Down and up queued together.
void PushKeyPress(SDL_Keycode key);
// A window event of this kind (focus lost, minimised, restored, ...).
void PushWindowEvent(Uint8 event);

struct WindowedGameOptions {
    uint64_t seed = 5;
    // The game's own systems through Managers::InstallGameSystems, as the program installs them;
    // otherwise the platform services, physics, navigation, animation data, interface and input
    // added one by one (no navigation cache, no display settings).
    bool gameSystems = true;
    int width = 1280, height = 720;
    // No frame-rate cap (frames as fast as the test plays them); otherwise the window's own
    // default pacing.
    bool uncapped = true;
    bool pauseWhenInactive = true;
    // The window's device events reach the game's input system.
    bool deviceInput = true;
    // A state-only audio system after the window: the test machine has no sound device.
    bool audio = false;
};

// The systems wired by hand, on this seed; the rest as the defaults.
WindowedGameOptions WiredByHand(uint64_t seed);
// As the program runs the game, but for the sound device: its own systems, the window paced as
// the settings ask, state-only audio.
WindowedGameOptions LikeTheProgram();

// The game on the real data, with a data folder of its own (the player's progress, settings).
class WindowedGame {
public:
    explicit WindowedGame(const std::filesystem::path& folder, const WindowedGameOptions& options = {});
    ~WindowedGame();
    WindowedGame(const WindowedGame&) = delete;
    WindowedGame& operator=(const WindowedGame&) = delete;

    // Frames of a fixed 1/60 s.
    void Frames(int count);

    // The last frame's pixel at (x, y) of the window's picture.
    Rgb Pixel(int x, int y);
    // Writes the window's picture under $THICKET_SCREENSHOT_DIR when that is set.
    void Keep(const std::string& name) const;

    // The name of the widget holding the keyboard focus, "(none)" without one.
    std::string Focused() const;
    // The name of the menu's current window, "-" outside the menu or with none open.
    std::string CurrentWindow();
    Engine::PreferenceStore& Store();

    // Down and up, a frame after each.
    void Press(SDL_Keycode key);
    // Presses `key` until the focus is on `name`, at most `steps` times.
    bool MoveFocusTo(const std::string& name, SDL_Keycode key, int steps = 10);
    // A left click in the middle of the widget at `path`: the pointer there, down, up, a frame
    // after each.
    void Click(const std::string& path);
    // Wheel steps over the middle of the widget at `path` (negative: toward the player), a frame
    // after each, then half a second for a scroll view easing toward where the wheel sent it.
    void Wheel(const std::string& path, int steps);
    // Frames, at most `maxFrames`, until the splash of the run's first menu has gone.
    void WaitOutSplash(int maxFrames);

    Engine::Runtime runtime;
    Engine::UiSystem* ui = nullptr;
    Engine::InputSystem* input = nullptr;
    Engine::Renderer* renderer = nullptr;
    Engine::Window* window = nullptr;

private:
    std::vector<uint8_t> pixels;  // the last picture read, reused between reads
};

}  // namespace Testing
