#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/RuntimeSystem.h"
#include "engine/window/WindowOptions.h"

namespace Engine {

class Runtime;
class Renderer;
class IInputSink;
class IOverlayRenderer;

// The desktop window: an SDL window with an OpenGL 3.3 core context. In the input pass it turns
// SDL events into InputEvents for every registered sink (F11 also toggles fullscreen; closing
// the window quits the runtime). In the drawing pass it draws the Renderer's scene as seen by
// the main camera, then every overlay, then shows the frame. Headless runs never make one.
//
// The scene and overlays are drawn into an off-screen image (multisampled when asked), which
// is then shown; the last frame stays readable for screenshots at any time.
//
// Minimising the window or taking the focus from it is the game's pause: every component hears
// OnApplicationPause(true) (and saves what it saves on pause), and the loop stops running frames
// until the window is back, when OnApplicationPause(false) follows.
//
// The app's loop:
//   if (window.WaitWhilePaused()) continue;
//   float dt = window.WaitForNextFrame(); runtime.Frame(dt);
class Window : public RuntimeSystem {
public:
    // Opens the window; throws WindowError (with SDL's reason) when it cannot.
    Window(Runtime& runtime, Renderer& renderer, WindowOptions options = {});
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Sinks receive every event in order during the input pass. Not owned; remove before
    // destroying one.
    void AddInputSink(IInputSink* sink);
    void RemoveInputSink(IInputSink* sink);
    // Overlays draw after the scene, in order of addition. AddOverlay calls AttachGraphics at
    // once (the context is current), RemoveOverlay and the window's destruction call
    // DetachGraphics. Not owned; remove before destroying one.
    void AddOverlay(IOverlayRenderer* overlay);
    void RemoveOverlay(IOverlayRenderer* overlay);

    // 30, 60, or 0 for uncapped.
    void SetTargetFrameRate(int framesPerSecond);
    int TargetFrameRate() const;
    void SetVSync(bool on);
    bool VSync() const;
    void SetFullscreen(bool on);
    bool IsFullscreen() const;
    void ToggleFullscreen() { SetFullscreen(!IsFullscreen()); }

    int DrawableWidth() const;
    int DrawableHeight() const;
    // The SDL video driver in use ("x11", "wayland", "offscreen", ...).
    const char* VideoDriver() const;

    // Sleeps until the next frame is due under the frame-rate cap and returns the real seconds
    // since the previous frame, capped at 0.1 s.
    float WaitForNextFrame();

    // Minimised or out of focus (with pauseWhenInactive).
    bool IsPaused() const;
    // While paused: waits up to `timeoutMilliseconds` for the window's events and handles them
    // (a window coming back ends the pause); true while still paused. Not paused: false at once.
    bool WaitWhilePaused(int timeoutMilliseconds = 100);

    // The last drawn frame (scene and overlays) as RGB rows, top row first.
    bool ReadPixels(std::vector<uint8_t>& rgb, int& width, int& height) const;
    // The picture of that name (a texture camera's or a snapshot) as RGBA rows, top row first;
    // false when none of that name has been drawn.
    bool ReadPicture(std::string_view name, std::vector<uint8_t>& rgba, int& width, int& height) const;
    // Writes the last drawn frame as a PNG; false (and a logged reason) when it cannot.
    bool CaptureScreenshot(const std::filesystem::path& path) const;

    void PollInput() override;
    void Draw() override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace Engine
