#pragma once
#include <cstdint>

#include "engine/core/Runtime.h"
#include "engine/core/RuntimeSystem.h"

namespace Engine {

// What the game asks of the window it is shown in: the frame rate to pace at and whether to fill
// the screen. The desktop window follows every change within a frame; a run without a window
// keeps the values only (so a test can read what a window would be given).
class DisplaySettings : public RuntimeSystem {
public:
    // The run's settings, added on first use.
    static DisplaySettings& Of(Runtime& runtime) {
        if (auto* settings = runtime.GetSystem<DisplaySettings>()) return *settings;
        return runtime.AddSystem<DisplaySettings>();
    }

    // Frames per second; 0: the window's own choice (nothing asked yet).
    int TargetFrameRate() const { return targetFrameRate; }
    void SetTargetFrameRate(int framesPerSecond) {
        if (framesPerSecond < 0) framesPerSecond = 0;
        if (framesPerSecond == targetFrameRate) return;
        targetFrameRate = framesPerSecond;
        ++version;
    }
    // Asked for full screen; HasFullscreen() false: nothing asked yet.
    bool Fullscreen() const { return fullscreen; }
    bool HasFullscreen() const { return fullscreenAsked; }
    void SetFullscreen(bool on) {
        if (fullscreenAsked && on == fullscreen) return;
        fullscreen = on;
        fullscreenAsked = true;
        ++version;
    }
    // Changes with every setting that changed, so a window sees at a glance whether to look.
    uint64_t Version() const { return version; }

private:
    int targetFrameRate = 0;
    bool fullscreen = false;
    bool fullscreenAsked = false;
    uint64_t version = 0;
};

}  // namespace Engine
