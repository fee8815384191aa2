#pragma once
#include <string>

namespace Engine {

// How the window opens.
struct WindowOptions {
    std::string title = "Thicket";
    int width = 1280;   // window size in screen coordinates
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
    int targetFrameRate = 60;  // 30, 60, or 0 for uncapped
    int msaaSamples = 4;       // 0: no multisampling
    // Where there is no display, SDL falls back to its invisible "offscreen" driver by itself.
    // A window nobody can see is refused unless this is set (pictures for screenshots) or the
    // driver was asked for by name (SDL_VIDEODRIVER=offscreen).
    bool allowOffscreen = false;
    // Takes the frame rate and full screen the game asks for (DisplaySettings).
    bool followDisplaySettings = true;
    // Minimised or out of focus, the window tells the game it is paused (and IsPaused() holds
    // until it is back).
    bool pauseWhenInactive = true;
};

}  // namespace Engine
