/*
 * Turns SDL events into engine input events and draws each frame through an off-screen image that
 * is then copied to the window. The loop calls WaitForNextFrame for pacing, PollInput to pass
 * events through Impl::Handle to the sinks, and Draw to render pictures, scene and overlays in
 * that order. Impl holds what these share: the SDL and OpenGL handles, the pacer, the pause flag
 * and the render targets, which follow the drawable size. OpenGL objects live between the
 * context's creation in the constructor and its deletion in the destructor, so both depend on a
 * strict order of steps.
 */
#include "engine/window/Window.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/core/DisplaySettings.h"
#include "engine/core/Log.h"
#include "engine/core/RenderTextures.h"
#include "engine/core/Runtime.h"
#include "engine/input/IInputSink.h"
#include "engine/input/InputEvent.h"
#include "engine/render/GlSceneRenderer.h"
#include "engine/render/IOverlayRenderer.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/window/FramePacer.h"
#include "engine/window/WindowError.h"

namespace Engine {

namespace {

// Copies at most 31 bytes of UTF-8 into an event name, never cutting a character in half.
void CopyName(char (&out)[32], const char* text) {
    // A null name, which SDL may give for a nameless gamepad, becomes an empty one.
    if (!text) text = "";
    size_t n = std::strlen(text);
    if (n > sizeof out - 1) {
        // Room is kept for the final zero. If byte 31 is a continuation byte (binary 10xxxxxx),
        // the cut would split a character, so n steps back to its lead byte and drops it whole: 30
        // ASCII bytes and a two-byte character give n = 31, then 30.
        n = sizeof out - 1;
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    }
    std::memcpy(out, text, n);
    out[n] = '\0';
}

// Seconds from SDL's high-resolution counter. Its starting point is arbitrary, so only differences
// between two readings mean anything.
double Now() {
    return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
}

// The raw range is lopsided: -32768 / 32767 is slightly below -1, so the clamp brings it back to
// exactly -1. A trigger keeps only its positive half, 0 to 1.
float AxisValue(Sint16 raw, bool trigger) {
    const float v = static_cast<float>(raw) / 32767.0f;
    return trigger ? std::clamp(v, 0.0f, 1.0f) : std::clamp(v, -1.0f, 1.0f);
}

// False for an axis the engine has no name for; out is then left as it was and Handle drops the
// event.
bool TranslateAxis(Uint8 axis, GamepadAxis& out) {
    switch (axis) {
        case SDL_CONTROLLER_AXIS_LEFTX: out = GamepadAxis::LeftX; return true;
        case SDL_CONTROLLER_AXIS_LEFTY: out = GamepadAxis::LeftY; return true;
        case SDL_CONTROLLER_AXIS_RIGHTX: out = GamepadAxis::RightX; return true;
        case SDL_CONTROLLER_AXIS_RIGHTY: out = GamepadAxis::RightY; return true;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT: out = GamepadAxis::TriggerLeft; return true;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: out = GamepadAxis::TriggerRight; return true;
        default: return false;
    }
}

}  // namespace

// Everything the window owns or tracks. Sinks and overlays are borrowed pointers, while gamepads
// and OpenGL names are released by hand, because their handles have no destructor of their own.
struct Window::Impl {
    Runtime& runtime;
    Renderer& renderer;
    WindowOptions options;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool gamepadsAvailable = false;
    std::unique_ptr<GlSceneRenderer> scene;
    FramePacer pacer;
    std::vector<IInputSink*> sinks;
    std::vector<IOverlayRenderer*> overlays;
    std::vector<SDL_GameController*> gamepads;
    // What the driver accepted, which may differ from what was asked for.
    bool vsync = false;
    // Whether PollInput has sent the first size event.
    bool announcedSize = false;
    int width = 0, height = 0;  // drawable pixels
    // Samples per pixel for multisampling; 0 means draw straight into the single-sample targets.
    // CreateTargets sets it to 0 for good when the driver refuses the count.
    int samples = 0;
    // The msaa set exists only while samples is above 0. The frame set is single-sample and holds
    // the finished image that is shown and read back.
    GLuint msaaFbo = 0, msaaColor = 0, msaaDepth = 0;
    GLuint frameFbo = 0, frameColor = 0, frameDepth = 0;
    // True once Draw has filled the current targets. Recreating them clears it, since new storage
    // has undefined contents.
    bool hasFrame = false;
    bool paused = false;
    // The DisplaySettings version last acted on; FollowDisplaySettings does nothing until the
    // version differs.
    uint64_t displayVersion = 0;
    // Stays null until the constructor's last steps, so DeletePictures checks it.
    RenderTextures* textures = nullptr;
    // The pictures drawn for the interface (texture cameras and snapshots), kept for the run.
    struct Picture {
        // The key PictureFor and ReadPicture search by; it survives DeletePicture.
        std::string name;
        int width = 0, height = 0;
        // The texture is the colour attachment of fbo, so whatever is drawn or resolved into fbo
        // can be sampled straight away.
        GLuint texture = 0, fbo = 0, depth = 0;
        GLuint msaaFbo = 0, msaaColor = 0, msaaDepth = 0;
    };
    std::vector<Picture> pictures;

    // Members are initialised in the order they are declared, so options is already filled when
    // pacer reads the frame rate from it.
    Impl(Runtime& r, Renderer& ren, WindowOptions o) : runtime(r), renderer(ren), options(std::move(o)), pacer(options.targetFrameRate) {}

    void Dispatch(const InputEvent& e) {
        // Sinks may remove themselves while handling; walk by index over a stable count.
        for (size_t i = 0; i < sinks.size(); ++i) sinks[i]->HandleEvent(e);
    }

    // Zeroing the names makes a second call harmless, and with no targets made it issues no OpenGL
    // calls, so the constructor's failure path can call it even without a context.
    void DeleteTargets() {
        const GLuint fbos[] = {msaaFbo, frameFbo};
        const GLuint rbs[] = {msaaColor, msaaDepth, frameColor, frameDepth};
        for (GLuint f : fbos)
            if (f) glDeleteFramebuffers(1, &f);
        for (GLuint r : rbs)
            if (r) glDeleteRenderbuffers(1, &r);
        msaaFbo = msaaColor = msaaDepth = frameFbo = frameColor = frameDepth = 0;
        hasFrame = false;
    }

    // Makes a renderbuffer and attaches it to whatever framebuffer is bound, so the caller must
    // bind its own first. The caller also owns the returned name and must delete it.
    static GLuint Attach(GLenum attachment, GLenum format, int w, int h, int sampleCount) {
        GLuint rb = 0;
        glGenRenderbuffers(1, &rb);
        glBindRenderbuffer(GL_RENDERBUFFER, rb);
        if (sampleCount > 0)
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, sampleCount, format, w, h);
        else
            glRenderbufferStorage(GL_RENDERBUFFER, format, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, rb);
        return rb;
    }

    // Rebuilds both target sets at the current width and height. With an empty size it leaves
    // frameFbo at 0, which Draw takes as a sign to skip the frame.
    void CreateTargets() {
        DeleteTargets();
        if (width <= 0 || height <= 0) return;
        glGenFramebuffers(1, &frameFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, frameFbo);
        frameColor = Attach(GL_COLOR_ATTACHMENT0, GL_RGBA8, width, height, 0);
        frameDepth = Attach(GL_DEPTH_ATTACHMENT, GL_DEPTH_COMPONENT24, width, height, 0);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            throw WindowError("the off-screen frame cannot be made");
        if (samples > 0) {
            glGenFramebuffers(1, &msaaFbo);
            glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo);
            msaaColor = Attach(GL_COLOR_ATTACHMENT0, GL_RGBA8, width, height, samples);
            msaaDepth = Attach(GL_DEPTH_ATTACHMENT, GL_DEPTH_COMPONENT24, width, height, samples);
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
                // Some drivers refuse a sample count they advertise: draw without it.
                Debug::LogWarning("multisampling is not available; drawing without it");
                glBindFramebuffer(GL_FRAMEBUFFER, 0);
                glDeleteFramebuffers(1, &msaaFbo);
                glDeleteRenderbuffers(1, &msaaColor);
                glDeleteRenderbuffers(1, &msaaDepth);
                msaaFbo = msaaColor = msaaDepth = 0;
                // Later resizes and pictures read this too, so they no longer ask for
                // multisampling.
                samples = 0;
            }
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // Frees the OpenGL objects but keeps the entry and its name. Size and names return to 0, so
    // PictureFor sees nothing to reuse and builds it again.
    void DeletePicture(Picture& p) {
        if (p.fbo) glDeleteFramebuffers(1, &p.fbo);
        if (p.msaaFbo) glDeleteFramebuffers(1, &p.msaaFbo);
        for (GLuint rb : {p.depth, p.msaaColor, p.msaaDepth})
            if (rb) glDeleteRenderbuffers(1, &rb);
        if (p.texture) glDeleteTextures(1, &p.texture);
        p = Picture{std::move(p.name)};
    }

    void DeletePictures() {
        for (auto& p : pictures) DeletePicture(p);
        pictures.clear();
        if (textures) textures->SetGraphics(false);
    }

    // The picture of that name at that size, made (or remade at a new size) on first use; null
    // when the driver refuses it.
    Picture* PictureFor(std::string_view name, int w, int h) {
        Picture* picture = nullptr;
        for (auto& p : pictures)
            if (p.name == name) picture = &p;
        // Reused only when size and framebuffer both fit: a 256x256 picture asked for at 512x256
        // falls through, is emptied and is rebuilt in the same entry.
        if (picture && picture->width == w && picture->height == h && picture->fbo) return picture;
        if (!picture) {
            pictures.push_back(Picture{std::string(name)});
            picture = &pictures.back();
        }
        // Does nothing to a new entry; for an old one it frees the objects of the previous size
        // before their names are overwritten.
        DeletePicture(*picture);
        Picture& p = *picture;
        p.width = w;
        p.height = h;
        // Remembers the texture bound on the active unit and puts it back below, so making a
        // picture in mid-frame does not disturb another texture user.
        GLint previous = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
        glGenTextures(1, &p.texture);
        glBindTexture(GL_TEXTURE_2D, p.texture);
        // The default minifying filter needs mipmaps, and this texture has only level 0; without a
        // plain filter it would count as incomplete and sample as black.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // The null pointer reserves storage without uploading pixels; the contents are undefined
        // until the first draw.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
        glGenFramebuffers(1, &p.fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, p.fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, p.texture, 0);
        p.depth = Attach(GL_DEPTH_ATTACHMENT, GL_DEPTH_COMPONENT24, w, h, 0);
        bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        // Multisampling is an extra here: if its target is refused, the picture is drawn directly
        // into fbo. Unlike in CreateTargets, samples keeps its value, as another picture size may
        // still work.
        if (complete && samples > 0) {
            glGenFramebuffers(1, &p.msaaFbo);
            glBindFramebuffer(GL_FRAMEBUFFER, p.msaaFbo);
            p.msaaColor = Attach(GL_COLOR_ATTACHMENT0, GL_RGBA8, w, h, samples);
            p.msaaDepth = Attach(GL_DEPTH_ATTACHMENT, GL_DEPTH_COMPONENT24, w, h, samples);
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
                glDeleteFramebuffers(1, &p.msaaFbo);
                glDeleteRenderbuffers(1, &p.msaaColor);
                glDeleteRenderbuffers(1, &p.msaaDepth);
                p.msaaFbo = p.msaaColor = p.msaaDepth = 0;
            }
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!complete) {
            Debug::LogWarning("the picture '" + p.name + "' cannot be drawn: no off-screen target of that size");
            // The entry remains without a framebuffer, so ReadPicture passes over it and the next
            // request for this name tries again.
            DeletePicture(p);
            return nullptr;
        }
        // Points into the pictures vector, so it is good only until the next call that adds a
        // picture. DrawPictures uses each pointer before asking for another.
        return &p;
    }

    // Renders into the multisampled target when there is one and resolves it into fbo, then
    // publishes the texture under the picture's name. Publishing comes last so the entry refers to
    // a finished picture.
    void DrawPicture(Picture& p, const DrawList& list) {
        glBindFramebuffer(GL_FRAMEBUFFER, p.msaaFbo ? p.msaaFbo : p.fbo);
        scene->Render(list, p.width, p.height);
        if (p.msaaFbo) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, p.msaaFbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, p.fbo);
            // A blit from a multisampled source averages its samples. Source and destination
            // rectangles must be the same size for this, which they are because both targets share
            // p's size.
            glBlitFramebuffer(0, 0, p.width, p.height, 0, 0, p.width, p.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        textures->Publish(p.name, {p.texture, p.width, p.height, true});
    }

    // Snapshots asked for since the last frame, then what every texture camera sees now.
    void DrawPictures() {
        auto& pending = textures->PendingSnapshots();
        for (const auto& request : pending) {
            const SceneObject* root = request.root.Get();
            // The object may be gone by the time the frame is drawn; its snapshot is then skipped.
            if (!root) continue;
            Picture* p = PictureFor(request.name, request.width, request.height);
            if (!p) continue;
            // The casts matter: in whole numbers 300 / 400 would give 0 instead of 0.75.
            const float aspect = static_cast<float>(request.width) / static_cast<float>(request.height);
            DrawPicture(*p, renderer.BuildSnapshotList(*root, request.viewDirection, aspect));
            textures->CountSnapshotDrawn();
        }
        // Drops skipped and refused requests along with the drawn ones, so a snapshot gets one
        // attempt. Draw returns before this point while there is no drawable area, which leaves
        // requests waiting.
        pending.clear();
        for (const Camera* camera : renderer.Cameras()) {
            // A camera without a target texture name has no picture to fill.
            if (camera->TargetTexture.empty()) continue;
            Picture* p = PictureFor(camera->TargetTexture, camera->PixelWidth(), camera->PixelHeight());
            if (p) DrawPicture(*p, renderer.BuildDrawList(camera));
        }
    }

    // Asks for the size in pixels, which on a high-DPI display can exceed the window's size in
    // screen units. The early return avoids rebuilding targets, and so losing the last frame, when
    // nothing changed.
    void UpdateSize() {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window, &w, &h);
        if (w == width && h == height && frameFbo) return;
        width = w;
        height = h;
        // The renderer gets at least 1x1, so a size of 0 cannot reach its viewport; width and
        // height keep the real 0 that makes Draw skip.
        renderer.SetViewportSize(std::max(1, w), std::max(1, h));
        CreateTargets();
    }

    void AnnounceSize() {
        InputEvent e;
        e.type = InputEventType::WindowResized;
        e.width = width;
        e.height = height;
        Dispatch(e);
    }

    // Translates one SDL event and sends the result to the sinks. PollInput and WaitWhilePaused
    // both come through here, so sinks also hear events that arrive during a pause.
    void Handle(const SDL_Event& ev) {
        InputEvent e;
        switch (ev.type) {
            case SDL_QUIT: runtime.Quit(); return;
            case SDL_WINDOWEVENT:
                if (ev.window.event == SDL_WINDOWEVENT_CLOSE) {
                    runtime.Quit();
                } else if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    // The size is updated first because the event carries width and height from
                    // the fields it sets.
                    UpdateSize();
                    AnnounceSize();
                } else if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    // Sinks hear of the lost focus before the pause begins, and they hear it even
                    // when pauseWhenInactive is off.
                    e.type = InputEventType::FocusLost;
                    Dispatch(e);
                    SetPaused(true);
                } else if (ev.window.event == SDL_WINDOWEVENT_MINIMIZED || ev.window.event == SDL_WINDOWEVENT_HIDDEN) {
                    SetPaused(true);
                } else if (ev.window.event == SDL_WINDOWEVENT_RESTORED || ev.window.event == SDL_WINDOWEVENT_MAXIMIZED) {
                    SetPaused(false);
                } else if (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                    // Focus alone does not end the pause of a window that is still minimised; the
                    // restore event does that.
                    if (!(SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED)) SetPaused(false);
                }
                return;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                const char* name = SDL_GetKeyName(ev.key.keysym.sym);
                // SDL gives an empty string for a key it has no name for, and sinks identify keys
                // by name, so such keys are dropped.
                if (!name || !*name) return;
                e.type = ev.type == SDL_KEYDOWN ? InputEventType::KeyDown : InputEventType::KeyUp;
                CopyName(e.name, name);
                e.repeat = ev.key.repeat != 0;
                // Ignoring repeats keeps a held F11 from flipping the mode over and over. The key
                // press still goes to the sinks afterwards.
                if (ev.type == SDL_KEYDOWN && !e.repeat && ev.key.keysym.sym == SDLK_F11) {
                    const bool on = !(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN);
                    SetFullscreen(on);
                    // The settings screen shows what the window is in; nothing is stored.
                    if (auto* display = runtime.GetSystem<DisplaySettings>(); display && options.followDisplaySettings) {
                        display->SetFullscreen(on);
                        // Read after the change, so FollowDisplaySettings takes this version as
                        // already applied.
                        displayVersion = display->Version();
                    }
                }
                Dispatch(e);
                return;
            }
            case SDL_TEXTINPUT:
                e.type = InputEventType::TextInput;
                CopyName(e.name, ev.text.text);
                Dispatch(e);
                return;
            case SDL_MOUSEMOTION:
                e.type = InputEventType::MouseMove;
                e.x = static_cast<float>(ev.motion.x);
                e.y = static_cast<float>(ev.motion.y);
                Dispatch(e);
                return;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (ev.button.button == SDL_BUTTON_LEFT)
                    e.button = MouseButton::Left;
                else if (ev.button.button == SDL_BUTTON_RIGHT)
                    e.button = MouseButton::Right;
                else if (ev.button.button == SDL_BUTTON_MIDDLE)
                    e.button = MouseButton::Middle;
                else
                    return;
                e.type = ev.type == SDL_MOUSEBUTTONDOWN ? InputEventType::MouseButtonDown : InputEventType::MouseButtonUp;
                e.x = static_cast<float>(ev.button.x);
                e.y = static_cast<float>(ev.button.y);
                Dispatch(e);
                return;
            case SDL_MOUSEWHEEL:
                e.type = InputEventType::MouseWheel;
                // A flipped direction means the system reverses scrolling; the sign is turned
                // back, so -0.5 flipped arrives as 0.5. preciseY keeps the fractions of smooth
                // wheels and touchpads.
                e.wheel = ev.wheel.preciseY * (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f);
                Dispatch(e);
                return;
            case SDL_CONTROLLERDEVICEADDED: {
                // For an added device, which is a device index; in the removal event below it is
                // an instance id, hence the different lookup. SDL also sends this event for pads
                // plugged in before start.
                SDL_GameController* pad = SDL_GameControllerOpen(ev.cdevice.which);
                if (!pad) return;
                gamepads.push_back(pad);
                e.type = InputEventType::GamepadConnected;
                CopyName(e.name, SDL_GameControllerName(pad));
                Dispatch(e);
                return;
            }
            case SDL_CONTROLLERDEVICEREMOVED: {
                SDL_GameController* pad = SDL_GameControllerFromInstanceID(ev.cdevice.which);
                if (!pad) return;
                e.type = InputEventType::GamepadDisconnected;
                // The name belongs to the open controller, so it is copied before the close.
                CopyName(e.name, SDL_GameControllerName(pad));
                // Taken off the list before closing, so the destructor does not close the same pad
                // again.
                std::erase(gamepads, pad);
                SDL_GameControllerClose(pad);
                Dispatch(e);
                return;
            }
            case SDL_CONTROLLERAXISMOTION: {
                if (!TranslateAxis(ev.caxis.axis, e.axis)) return;
                e.type = InputEventType::GamepadAxis;
                // Triggers rest at 0 and sticks are centred on 0, so AxisValue has to know which
                // one it is scaling.
                const bool trigger = e.axis == GamepadAxis::TriggerLeft || e.axis == GamepadAxis::TriggerRight;
                e.value = AxisValue(ev.caxis.value, trigger);
                Dispatch(e);
                return;
            }
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP: {
                const char* name = SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(ev.cbutton.button));
                if (!name) return;
                e.type = ev.type == SDL_CONTROLLERBUTTONDOWN ? InputEventType::GamepadButtonDown : InputEventType::GamepadButtonUp;
                CopyName(e.name, name);
                Dispatch(e);
                return;
            }
            default: return;
        }
    }

    // Minimising can bring both a minimise and a focus-lost event; the comparison with paused lets
    // only the first reach the runtime. With pauseWhenInactive off, paused stays false.
    void SetPaused(bool on) {
        if (!options.pauseWhenInactive || on == paused) return;
        paused = on;
        // Makes the first frame back report one nominal frame, 1/30 s at a 30 cap, rather than the
        // time away.
        if (!on) pacer.Restart();
        runtime.NotifyPause(on);
    }

    void FollowDisplaySettings() {
        const auto* display = runtime.GetSystem<DisplaySettings>();
        if (!options.followDisplaySettings || !display || display->Version() == displayVersion) return;
        displayVersion = display->Version();
        // A rate of 0 or less leaves the current cap alone here; it does not mean uncapped as it
        // does in SetTargetFrameRate.
        if (display->TargetFrameRate() > 0) pacer.SetTargetFrameRate(display->TargetFrameRate());
        // Compared with the window's real state, so a version change that concerns something else
        // does not switch the mode again.
        if (display->HasFullscreen() && display->Fullscreen() != ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0))
            SetFullscreen(display->Fullscreen());
    }

    // Uses desktop fullscreen, which keeps the desktop's resolution. A failure is logged and the
    // window stays as it was; a new size arrives through the size-changed event.
    void SetFullscreen(bool on) {
        if (SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
            Debug::LogWarning(std::string("fullscreen cannot be switched: ") + SDL_GetError());
    }
};

// Sets up in order of dependence: video driver, gamepads, context attributes, window, context,
// scene renderer, targets. A step that fails undoes the earlier ones before the exception leaves.
Window::Window(Runtime& runtime, Renderer& renderer, WindowOptions options)
    : impl(std::make_unique<Impl>(runtime, renderer, std::move(options))) {
    Impl& w = *impl;
    DisplaySettings::Of(runtime);
    // A display that is there can still refuse one connection now and then (a busy X server):
    // when one is expected, try again briefly before giving up on it.
    const bool displayExpected = SDL_getenv("DISPLAY") || SDL_getenv("WAYLAND_DISPLAY");
    for (int attempt = 1;; ++attempt) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw WindowError(std::string("no display: ") + SDL_GetError());
        const char* driver = SDL_GetCurrentVideoDriver();
        const char* asked = SDL_getenv("SDL_VIDEODRIVER");
        const bool invisible = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
        // SDL can fall back to a driver that shows nothing. That is accepted only when the options
        // allow it or SDL_VIDEODRIVER names a driver explicitly.
        if (!invisible || w.options.allowOffscreen || (asked && *asked)) break;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        // With a display expected, attempts 1 and 2 are each followed by a 100 ms wait and the
        // third gives up; with none expected the first already does. The subsystem has been shut
        // down by then, so nothing is left to undo.
        if (!displayExpected || attempt == 3) throw WindowError("no display to show a window on");
        SDL_Delay(100);
    }
    // Without gamepad support the game still plays with keyboard and mouse.
    w.gamepadsAvailable = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;

    // These attributes apply to windows and contexts made afterwards, so they must come before
    // SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (w.options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    w.window = SDL_CreateWindow(w.options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                std::max(64, w.options.width), std::max(64, w.options.height), flags);
    // A throwing constructor does not run ~Window, so the handler below has to release what was
    // made so far.
    try {
        if (!w.window) throw WindowError(std::string("the window cannot be opened: ") + SDL_GetError());
        w.context = SDL_GL_CreateContext(w.window);
        if (!w.context) throw WindowError(std::string("no OpenGL 3.3 core context: ") + SDL_GetError());
        SDL_GL_MakeCurrent(w.window, w.context);
        // epoxy reports the version as major times 10 plus minor, so 3.3 reads as 33.
        if (epoxy_gl_version() < 33) throw WindowError("OpenGL 3.3 is not available");
        SetVSync(w.options.vsync);
        GLint maxSamples = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        // Asking for 8 on a driver that offers 4 gives 4, and a negative request gives 0. One
        // sample is no smoothing, so it is treated as 0 and saves the resolve step.
        w.samples = std::clamp(w.options.msaaSamples, 0, static_cast<int>(maxSamples));
        if (w.samples == 1) w.samples = 0;
        try {
            w.scene = std::make_unique<GlSceneRenderer>();
        } catch (const std::exception& e) {
            // Rewrapped so that a caller need only catch WindowError for a renderer that cannot
            // start.
            throw WindowError(e.what());
        }
        w.UpdateSize();
        w.textures = &RenderTextures::Of(runtime);
        w.textures->SetGraphics(true);
    } catch (...) {
        // Targets and the scene renderer go first, as releasing OpenGL objects needs the context
        // that is deleted next.
        w.DeleteTargets();
        w.scene.reset();
        if (w.context) SDL_GL_DeleteContext(w.context);
        if (w.window) SDL_DestroyWindow(w.window);
        if (w.gamepadsAvailable) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw;
    }
}

// Tears down in reverse: everything that holds OpenGL objects first, then the context, the window
// and the SDL subsystems. The context is made current at the start because each release acts on
// the current one.
Window::~Window() {
    Impl& w = *impl;
    SDL_GL_MakeCurrent(w.window, w.context);
    for (IOverlayRenderer* o : w.overlays) o->DetachGraphics();
    w.overlays.clear();
    w.DeletePictures();
    if (w.scene) w.scene->ReleaseGraphics();
    w.scene.reset();
    w.DeleteTargets();
    // Pads must be closed before the game controller subsystem shuts down.
    for (SDL_GameController* pad : w.gamepads) SDL_GameControllerClose(pad);
    SDL_GL_DeleteContext(w.context);
    SDL_DestroyWindow(w.window);
    if (w.gamepadsAvailable) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::AddInputSink(IInputSink* sink) {
    // Null and repeated sinks are ignored, so one sink does not hear the same event twice.
    if (sink && std::find(impl->sinks.begin(), impl->sinks.end(), sink) == impl->sinks.end()) impl->sinks.push_back(sink);
}

void Window::RemoveInputSink(IInputSink* sink) { std::erase(impl->sinks, sink); }

void Window::AddOverlay(IOverlayRenderer* overlay) {
    // Returning before AttachGraphics keeps a second add from attaching the same overlay twice.
    if (!overlay || std::find(impl->overlays.begin(), impl->overlays.end(), overlay) != impl->overlays.end()) return;
    impl->overlays.push_back(overlay);
    overlay->AttachGraphics();
}

void Window::RemoveOverlay(IOverlayRenderer* overlay) {
    auto it = std::find(impl->overlays.begin(), impl->overlays.end(), overlay);
    // An overlay that is not registered gets no DetachGraphics call.
    if (it == impl->overlays.end()) return;
    impl->overlays.erase(it);
    overlay->DetachGraphics();
}

void Window::SetTargetFrameRate(int framesPerSecond) { impl->pacer.SetTargetFrameRate(framesPerSecond); }
int Window::TargetFrameRate() const { return impl->pacer.TargetFrameRate(); }

// SDL_GL_SetSwapInterval returns 0 on success. Turning sync on records true if either mode is
// accepted; turning it off records true only if the driver refuses, as sync is then taken to be
// still on.
void Window::SetVSync(bool on) {
    // Adaptive sync first (late frames tear instead of halving the rate), then plain sync.
    if (on)
        impl->vsync = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
    else
        impl->vsync = SDL_GL_SetSwapInterval(0) != 0;
}
bool Window::VSync() const { return impl->vsync; }

void Window::SetFullscreen(bool on) { impl->SetFullscreen(on); }
// Desktop fullscreen includes the plain fullscreen bit, so this one mask detects both.
bool Window::IsFullscreen() const { return (SDL_GetWindowFlags(impl->window) & SDL_WINDOW_FULLSCREEN) != 0; }

int Window::DrawableWidth() const { return impl->width; }
int Window::DrawableHeight() const { return impl->height; }
const char* Window::VideoDriver() const {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver ? driver : "";
}

float Window::WaitForNextFrame() {
    FramePacer& pacer = impl->pacer;
    // The sleep may overrun, so it stops about 1 ms short: a wait of 16.2 ms sleeps for 15 ms, the
    // fraction being cut off, and the loop yields through the remaining 1.2 ms. Below 2 ms it only
    // yields.
    double wait = pacer.WaitBefore(Now());
    // Sleep most of the wait, then yield the last millisecond or so for a precise start.
    if (wait > 0.002) SDL_Delay(static_cast<Uint32>((wait - 0.001) * 1000.0));
    while ((wait = pacer.WaitBefore(Now())) > 0.0) SDL_Delay(0);
    // The clock is read again so the frame is stamped with its real start, including any overrun.
    return pacer.BeginFrame(Now());
}

void Window::PollInput() {
    Impl& w = *impl;
    // The first size goes out here rather than in the constructor, because no sink can be
    // registered before the window exists.
    if (!w.announcedSize) {
        w.announcedSize = true;
        w.AnnounceSize();
    }
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) w.Handle(ev);
    // Runs after the events, so an F11 press handled in this pass has already recorded its
    // settings version.
    w.FollowDisplaySettings();
}

bool Window::IsPaused() const { return impl->paused; }

bool Window::WaitWhilePaused(int timeoutMilliseconds) {
    Impl& w = *impl;
    if (!w.paused) return false;
    SDL_Event ev;
    // Blocks for the first event only, then drains the rest without waiting. A negative timeout
    // becomes 0, since SDL would take -1 as waiting without limit.
    if (SDL_WaitEventTimeout(&ev, std::max(0, timeoutMilliseconds))) {
        w.Handle(ev);
        while (SDL_PollEvent(&ev)) w.Handle(ev);
    }
    // Read after handling, so the call that receives the restore event already returns false.
    return w.paused;
}

void Window::Draw() {
    Impl& w = *impl;
    if (w.width <= 0 || w.height <= 0 || !w.frameFbo) return;  // minimised
    SDL_GL_MakeCurrent(w.window, w.context);
    // Pictures come first so that the scene and overlays can show this frame's version of them.
    w.DrawPictures();
    const DrawList& list = w.renderer.BuildDrawList();
    glBindFramebuffer(GL_FRAMEBUFFER, w.msaaFbo ? w.msaaFbo : w.frameFbo);
    w.scene->Render(list, w.width, w.height);
    // Resolves the samples into the single-sample frame, which is the only one that is shown and
    // read back.
    if (w.msaaFbo) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, w.msaaFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, w.frameFbo);
        glBlitFramebuffer(0, 0, w.width, w.height, 0, 0, w.width, w.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    // Overlays draw on the resolved image, so they are not multisampled themselves.
    glBindFramebuffer(GL_FRAMEBUFFER, w.frameFbo);
    // Set again because the scene pass may have left a different viewport.
    glViewport(0, 0, w.width, w.height);
    for (size_t i = 0; i < w.overlays.size(); ++i) w.overlays[i]->RenderOverlay(w.width, w.height);
    // Copies the finished image to the window's own framebuffer. The off-screen copy stays intact
    // after the swap, whereas the back buffer's contents become undefined.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, w.frameFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, w.width, w.height, 0, 0, w.width, w.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    SDL_GL_SwapWindow(w.window);
    w.hasFrame = true;
}

namespace {
// Reads a framebuffer's colour into `out` as rows from the top (OpenGL's rows start at the
// bottom; images start at the top), `channels` bytes a pixel.
bool ReadFramebufferRows(GLuint fbo, int width, int height, GLenum format, size_t channels,
                         std::vector<uint8_t>& out) {
    const size_t row = static_cast<size_t>(width) * channels;
    out.resize(row * static_cast<size_t>(height));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    // By default OpenGL pads each row to a multiple of 4 bytes: 5 RGB pixels are 15 bytes but
    // would take 16, overrunning a buffer sized for tight rows.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, format, GL_UNSIGNED_BYTE, out.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    std::vector<uint8_t> swap(row);
    // Swaps rows from the outside in. With 5 rows, 0 and 4 change places, then 1 and 3, and row 2
    // stays; a single row needs no swap.
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* top = out.data() + static_cast<size_t>(y) * row;
        uint8_t* bottom = out.data() + static_cast<size_t>(height - 1 - y) * row;
        std::memcpy(swap.data(), top, row);
        std::memcpy(top, bottom, row);
        std::memcpy(bottom, swap.data(), row);
    }
    return glGetError() == GL_NO_ERROR;
}
}  // namespace

bool Window::ReadPixels(std::vector<uint8_t>& rgb, int& width, int& height) const {
    const Impl& w = *impl;
    // Also false between a resize and the next Draw. The output arguments are then left untouched.
    if (!w.hasFrame) return false;
    SDL_GL_MakeCurrent(w.window, w.context);
    width = w.width;
    height = w.height;
    return ReadFramebufferRows(w.frameFbo, width, height, GL_RGB, 3, rgb);
}

bool Window::ReadPicture(std::string_view name, std::vector<uint8_t>& rgba, int& width, int& height) const {
    const Impl& w = *impl;
    for (const auto& p : w.pictures) {
        // Skips an entry whose target was refused, as it has a name but no pixels. The read uses
        // fbo, which holds the resolved image, not the multisampled one.
        if (p.name != name || !p.fbo) continue;
        SDL_GL_MakeCurrent(w.window, w.context);
        width = p.width;
        height = p.height;
        return ReadFramebufferRows(p.fbo, width, height, GL_RGBA, 4, rgba);
    }
    return false;
}

bool Window::CaptureScreenshot(const std::filesystem::path& path) const {
    std::vector<uint8_t> rgb;
    int width = 0, height = 0;
    if (!ReadPixels(rgb, width, height)) {
        Debug::LogError("screenshot: no frame has been drawn yet");
        return false;
    }
    // The last argument is the bytes per row; width * 3 matches the unpadded RGB rows, already top
    // first as PNG expects.
    if (!stbi_write_png(path.string().c_str(), width, height, 3, rgb.data(), width * 3)) {
        Debug::LogError("screenshot: cannot write '" + path.string() + "'");
        return false;
    }
    return true;
}

}  // namespace Engine
