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
};

}  // namespace Engine
