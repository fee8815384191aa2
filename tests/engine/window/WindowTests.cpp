// The real window under a virtual display: the drawn scene checked pixel by pixel, overlays,
// screenshots, device events, and drawing 200 objects without allocating.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <SDL.h>
#include <epoxy/gl.h>
#include <stb_image.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "support/AllocationCounter.h"  // counts this program's allocations
#include "ShowcaseScene.h"
#include "engine/input/IInputSink.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/IOverlayRenderer.h"
#include "engine/render/ParticleBurst.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "engine/window/Window.h"
#include "support/TestSupport.h"


using namespace Engine;

namespace {

struct Rgb {
    int r, g, b;
};

// A PNG read back from disk, to check what was really written.
struct Picture {
    // Rows are packed without padding, three bytes to a pixel, top row first. The vector stays
    // empty until Load succeeds.
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    bool Load(const std::filesystem::path& file) {
        int channels = 0;
        // The last argument makes stb_image deliver three channels whatever the file holds, and At
        // relies on that stride of three. An alpha channel is dropped.
        unsigned char* data = stbi_load(file.string().c_str(), &width, &height, &channels, 3);
        if (!data) return false;
        // Copied before the free below, so the picture owns its pixels. The casts make the product
        // a size_t instead of an int that could overflow.
        pixels.assign(data, data + static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
        stbi_image_free(data);
        return true;
    }
    // Does no range check, so callers keep x and y inside the picture. At width 640, pixel (2, 1)
    // starts at byte (1 * 640 + 2) * 3 = 1926.
    Rgb At(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
    // The mean over a small square, so one antialiased edge pixel does not decide.
    Rgb Around(Vector2 p, int half = 2) const {
        int r = 0, g = 0, b = 0, n = 0;
        for (int y = static_cast<int>(p.y) - half; y <= static_cast<int>(p.y) + half; ++y)
            for (int x = static_cast<int>(p.x) - half; x <= static_cast<int>(p.x) + half; ++x) {
                // Clamping repeats border pixels where the square hangs over the edge, so a point
                // near the border still averages (2 * half + 1) squared samples: 25 for half = 2,
                // 9 for half = 1.
                const Rgb c = At(std::clamp(x, 0, width - 1), std::clamp(y, 0, height - 1));
                r += c.r, g += c.g, b += c.b, ++n;
            }
        return {r / n, g / n, b / n};
    }
};

std::string Describe(Rgb c) { return fmt::format("({}, {}, {})", c.r, c.g, c.b); }

// Runs a real window over a test runtime. Members are built in the order written, so the runtime
// exists before the systems added to it, and the window comes last, in SetUp. Tests build a scene,
// call Shoot for a picture and use Screen to find the pixel to sample.
struct WindowScene : ::testing::Test {
    Testing::TestRuntime t{THICKET_TEST_DATA_DIR "/render"};
    Runtime& runtime = t.runtime;
    // Before the window, which still talks to its overlays as it closes.
    UiSystem& ui = runtime.AddSystem<UiSystem>(runtime);
    Renderer& renderer = runtime.AddSystem<Renderer>(runtime);
    Window* window = nullptr;
    Testing::TempDir dir;

    void SetUp() override {
        WindowOptions options;
        options.width = 640;
        options.height = 400;
        // With neither vsync nor a frame cap, the tests do not wait between frames. The frame-time
        // test sets its own cap.
        options.vsync = false;
        options.targetFrameRate = 0;
        window = &runtime.AddSystem<Window>(runtime, renderer, options);
    }

    // Draws a frame and reads back the PNG the window writes of it. Keeps a copy in
    // $THICKET_SCREENSHOT_DIR when that is set, for looking at.
    Picture Shoot(const char* name) {
        // The frame is drawn before the capture, so changes made to the scene just before the call
        // are in the picture.
        t.Frames(1);
        const auto file = dir.Path() / (std::string(name) + ".png");
        // EXPECT and not ASSERT, because ASSERT returns without a value and so does not compile in
        // a function that returns a Picture. A failed load therefore hands back an empty picture,
        // and the test goes on.
        EXPECT_TRUE(window->CaptureScreenshot(file));
        if (const char* keep = std::getenv("THICKET_SCREENSHOT_DIR"))
            std::filesystem::copy_file(file, std::filesystem::path(keep) / file.filename(),
                                       std::filesystem::copy_options::overwrite_existing);
        Picture image;
        EXPECT_TRUE(image.Load(file)) << file;
        return image;
    }
    // Gives the pixel where a world point is drawn. The result indexes straight into a screenshot,
    // which holds as long as the camera's pixel size equals the picture's. A point the camera
    // cannot project fails the test.
    Vector2 Screen(Vector3 world, const Camera& camera) const {
        Vector2 p;
        EXPECT_TRUE(camera.WorldToScreen(world, p));
        return p;
    }
};

}  // namespace

TEST_F(WindowScene, DrawsTheLitCapsuleTheSeeThroughBoxAndTheGroundRing) {
    Testing::ShowcaseScene scene;
    scene.Build(runtime);
    // A button in the bottom-right corner, clear of the scene's parts.
    SceneObject& canvasObject = runtime.CreateObject("Canvas");
    canvasObject.AddComponent<Canvas>();
    canvasObject.AddComponent<RectTransform>()->Stretch();
    SceneObject& buttonObject = runtime.CreateObject("PlayButton", &canvasObject);
    auto* buttonRect = buttonObject.AddComponent<RectTransform>();
    // Anchor and pivot are both the bottom-right corner, so the button ends 30 units left of the
    // canvas's right edge and 30 above its bottom.
    buttonRect->Place({1, 0}, {-30, 30}, {360, 90}, {1, 0});
    buttonObject.AddComponent<Engine::Image>()->Color = Color::FromHex(0x2F6B3A);
    buttonObject.AddComponent<Button>();
    SceneObject& labelObject = runtime.CreateObject("Label", &buttonObject);
    labelObject.AddComponent<RectTransform>()->Stretch();
    auto* label = labelObject.AddComponent<Text>();
    label->SetText("Играть / Play");
    label->FontSize = 40;
    label->Bold = true;
    label->Alignment = TextAnchor::MiddleCenter;
    label->Color = Color::White();
    window->AddOverlay(&ui);
    const Picture image = Shoot("showcase");
    // ASSERT, since the sampling below would index into an empty picture if the capture had
    // failed.
    ASSERT_EQ(image.width, window->DrawableWidth());
    ASSERT_EQ(image.height, window->DrawableHeight());
    const Camera& camera = *scene.camera;
    // Screen projects with the camera's own pixel size. If that differed from the picture's, the
    // samples below would land on the wrong parts.
    EXPECT_EQ(camera.PixelWidth(), image.width);

    // Sky above the horizon.
    const Rgb sky = image.Around({static_cast<float>(image.width) / 2, 3});
    // 255 * 0.55 is about 140, so a red value from 133 to 148 passes.
    EXPECT_NEAR(sky.r, 255 * scene.Sky.r, 8) << Describe(sky);
    EXPECT_NEAR(sky.b, 255 * scene.Sky.b, 8) << Describe(sky);

    // The capsule where it stands: orange, lit from the light's side and shaded on the other.
    const Vector2 centre = Screen(scene.CapsuleCentre, camera);
    const Rgb body = image.Around(centre);
    // Lighting scales the material's colour, so the check is on the order red, green, blue with a
    // margin between them, not on exact values.
    EXPECT_GT(body.r, body.g + 40) << Describe(body);
    EXPECT_GT(body.g, body.b + 20) << Describe(body);
    // At 0.6 of the radius the samples stay inside the capsule's outline. The offset is measured
    // in pixels and mirrored for the other side. The sun's direction has a positive x, so its
    // light falls on the side of negative x, which is centre.x - offset.
    const Vector2 edge = Screen(scene.CapsuleCentre + Vector3(scene.CapsuleRadius * 0.6f, 0, 0), camera);
    const float offset = edge.x - centre.x;
    const Rgb litSide = image.Around({centre.x - offset, centre.y});
    const Rgb shadedSide = image.Around({centre.x + offset, centre.y});
    EXPECT_GT(litSide.r + litSide.g, shadedSide.r + shadedSide.g + 40)
        << "lit " << Describe(litSide) << " shaded " << Describe(shadedSide);

    // The ring's band is yellow, its middle shows the ground.
    const Vector2 band = Screen(scene.RingCentre + Vector3(0, 0, -(scene.RingRadius - scene.RingBand / 2)), camera);
    // The point is the middle of the band: 1.1 - 0.2 / 2 = 1.0 from the ring's centre, towards the
    // camera. The band is narrow on screen, so the smaller 3 x 3 square keeps ground pixels out of
    // the mean.
    const Rgb yellow = image.Around(band, 1);
    EXPECT_GT(yellow.r, 200) << Describe(yellow);
    EXPECT_GT(yellow.g, 160) << Describe(yellow);
    EXPECT_LT(yellow.b, 130) << Describe(yellow);
    const Rgb inside = image.Around(Screen(scene.RingCentre + Vector3(0.3f, 0, 0), camera));
    EXPECT_GT(inside.g, inside.r) << Describe(inside);
    EXPECT_GT(inside.g, inside.b) << Describe(inside);

    // The half-transparent box: its middle lies between the solid box and the ground behind.
    const Vector2 boxPixel = Screen(scene.BoxCentre, camera);
    const Rgb half = image.Around(boxPixel);
    // The same pixel is shot twice more, with the box solid and then with it switched off. The
    // camera does not move, so boxPixel stays valid, and the two shots give the limits the
    // half-transparent colour must lie between.
    scene.box->Material.SetFloat("_Transparency", 1.0f);
    const Rgb solid = Shoot("showcase-solid").Around(boxPixel);
    scene.box->SetEnabled(false);
    const Rgb behind = Shoot("showcase-without-box").Around(boxPixel);
    // How much bluer than red: the box is blue, the ground behind it yellowish green.
    auto blueness = [](Rgb c) { return c.b - c.r; };
    // With example values of 150 for the solid box and -40 for the ground, the range is 190. The
    // half-transparent pixel must then be above -40 + 47 = 7 and below 150 - 38 = 112, clearly
    // apart from both ends.
    const int range = blueness(solid) - blueness(behind);
    EXPECT_GT(range, 60) << Describe(solid) << Describe(behind);
    EXPECT_GT(blueness(half), blueness(behind) + range / 4) << Describe(half);
    EXPECT_LT(blueness(half), blueness(solid) - range / 5) << Describe(half);
    EXPECT_LT(half.r, behind.r) << "the ground shows through tinted blue " << Describe(half);

    // The button: its green face, and white letters of both scripts on it.
    const Rect r = buttonRect->ScreenRect();
    // Stops here if the button got no proper layout, which would otherwise look like a missing
    // face or a blank label in the counts below.
    ASSERT_GT(r.width, 100.0f);
    int face = 0, letters = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
            const Rgb c = image.At(std::clamp(x, 0, image.width - 1), std::clamp(y, 0, image.height - 1));
            if (c.r > 200 && c.g > 200 && c.b > 200) ++letters;
            // Each channel may be off by up to 11, so red, 0x2F or 47, passes from 36 to 58.
            // Blended pixels at the letters' edges that match neither test are left uncounted.
            if (std::abs(c.r - 0x2F) < 12 && std::abs(c.g - 0x6B) < 12 && std::abs(c.b - 0x3A) < 12) ++face;
        }
    EXPECT_GT(face, static_cast<int>(r.width * r.height) / 2);
    EXPECT_GT(letters, 400) << "the label is blank";
    // Six Cyrillic letters, the slash and four Latin letters make 11.
    EXPECT_EQ(ui.LastFrame().Glyphs, 11);  // "Играть/Play" without the spaces
    for (char32_t c : {U'И', U'г', U'р', U'а', U'т', U'ь', U'P'}) EXPECT_TRUE(ui.FontHasGlyph(c, true));
    window->RemoveOverlay(&ui);
}

namespace {

// Paints a square in the top-left corner with plain GL and records the calls it gets.
struct CornerOverlay : IOverlayRenderer {
    // Kept in order of arrival, so a test can compare the whole sequence and catch a missing,
    // repeated or misplaced call.
    std::vector<std::string> calls;
    int lastWidth = 0, lastHeight = 0;
    void AttachGraphics() override { calls.push_back("attach"); }
    void DetachGraphics() override { calls.push_back("detach"); }
    void RenderOverlay(int width, int height) override {
        calls.push_back("render");
        lastWidth = width;
        lastHeight = height;
        // glClear ignores the viewport but obeys the scissor box. Without the scissor the clear
        // would paint the whole picture, not just the corner.
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, height - 40, 40, 40);  // GL counts rows from the bottom
        glClearColor(1, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // GL state outlasts the call, so a scissor test left on would also clip whatever is drawn
        // next.
        glDisable(GL_SCISSOR_TEST);
    }
};

}  // namespace

TEST_F(WindowScene, OverlaysDrawOverTheSceneIntoTheScreenshotAndDetach) {
    Testing::ShowcaseScene scene;
    scene.Build(runtime);
    CornerOverlay overlay;
    window->AddOverlay(&overlay);
    window->AddOverlay(&overlay);  // once is enough
    // Compares the full list: the second add brings no second attach, and nothing is rendered
    // before a frame runs.
    ASSERT_EQ(overlay.calls, std::vector<std::string>{"attach"});
    const Picture image = Shoot("overlay");
    EXPECT_EQ(overlay.calls.back(), "render");
    EXPECT_EQ(overlay.lastWidth, window->DrawableWidth());
    EXPECT_EQ(overlay.lastHeight, window->DrawableHeight());
    // The 5 x 5 sample lies well inside the 40 x 40 square, so the colour can be checked exactly.
    // The next sample, at x = 80, is well outside it.
    const Rgb corner = image.Around({20, 20});
    EXPECT_EQ(corner.r, 255);
    EXPECT_EQ(corner.g, 0);
    EXPECT_EQ(corner.b, 255);
    const Rgb outside = image.Around({80, 20});
    EXPECT_NE(outside.g, 0) << "only the corner is painted";

    window->RemoveOverlay(&overlay);
    EXPECT_EQ(overlay.calls.back(), "detach");
    // Counted after the detach, so any later call, a render or a second detach, would change the
    // size.
    const size_t count = overlay.calls.size();
    t.Frames(2);
    EXPECT_EQ(overlay.calls.size(), count);

    // An overlay still added when the window closes is detached first.
    CornerOverlay last;
    {
        // The inner block destroys this runtime, and its window with it, before the check. The
        // overlay is declared outside the block because it must still be alive to receive the
        // detach.
        Testing::TestRuntime other;
        auto& otherRenderer = other.runtime.AddSystem<Renderer>(other.runtime);
        WindowOptions options;
        options.width = 200;
        options.height = 150;
        auto& second = other.runtime.AddSystem<Window>(other.runtime, otherRenderer, options);
        second.AddOverlay(&last);
        other.Frames(1);
    }
    EXPECT_EQ(last.calls, (std::vector<std::string>{"attach", "render", "detach"}));
}

namespace {

// Stores a copy of what it hears, so a test can look at the events after the frame that delivered
// them.
struct RecordingSink : IInputSink {
    std::vector<InputEvent> events;
    void HandleEvent(const InputEvent& e) override { events.push_back(e); }
    // Returns the first event of the type, or null when there is none. The pointer leads into the
    // vector, so clearing it or recording another event makes the pointer invalid.
    const InputEvent* Find(InputEventType type) const {
        for (const auto& e : events)
            if (e.type == type) return &e;
        return nullptr;
    }
};

// SDL copies the event into its queue, so a local one may be passed. SDL_PushEvent returns 1 when
// the event was queued, 0 when a filter dropped it and a negative value on error. A failed ASSERT
// leaves only this function, not the calling test.
void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

}  // namespace

TEST_F(WindowScene, DeviceEventsReachEverySinkAndTheWindowReactsToF11AndClosing) {
    RecordingSink first, second;
    window->AddInputSink(&first);
    window->AddInputSink(&second);
    t.Frames(1);
    // ASSERT guards events[0], which must not be read from an empty vector.
    ASSERT_FALSE(first.events.empty());
    EXPECT_EQ(first.events[0].type, InputEventType::WindowResized);  // the size, at start-up
    EXPECT_EQ(first.events[0].width, window->DrawableWidth());
    EXPECT_EQ(first.events[0].height, window->DrawableHeight());
    // Start-up events are dropped, so the lookups below see just what this test pushes.
    first.events.clear();
    second.events.clear();

    // The events go through SDL's own queue, as real device input does. All five wait there until
    // the single frame below handles them.
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_w;
    Push(key);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::strcpy(text.text.text, "Жы");
    Push(text);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 120;
    motion.motion.y = 45;
    Push(motion);
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.button = SDL_BUTTON_RIGHT;
    // One pixel away from the motion event, so a click that reported the earlier pointer position
    // would be noticed.
    press.button.x = 121;
    press.button.y = 46;
    Push(press);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    // The integer wheel.y stays 0, so the -2 expected below can come only from the precise value.
    wheel.wheel.preciseY = -2.0f;
    Push(wheel);
    t.Frames(1);

    ASSERT_EQ(first.events.size(), second.events.size());
    const InputEvent* down = first.Find(InputEventType::KeyDown);
    ASSERT_TRUE(down);
    EXPECT_STREQ(down->name, "W");
    const InputEvent* typed = first.Find(InputEventType::TextInput);
    ASSERT_TRUE(typed);
    EXPECT_STREQ(typed->name, "Жы");
    const InputEvent* moved = first.Find(InputEventType::MouseMove);
    ASSERT_TRUE(moved);
    EXPECT_FLOAT_EQ(moved->x, 120);
    EXPECT_FLOAT_EQ(moved->y, 45);
    const InputEvent* clicked = first.Find(InputEventType::MouseButtonDown);
    ASSERT_TRUE(clicked);
    EXPECT_EQ(clicked->button, MouseButton::Right);
    EXPECT_FLOAT_EQ(clicked->x, 121);
    const InputEvent* scrolled = first.Find(InputEventType::MouseWheel);
    ASSERT_TRUE(scrolled);
    EXPECT_FLOAT_EQ(scrolled->wheel, -2.0f);

    // F11 switches fullscreen in the window and is still passed on.
    const bool wasFullscreen = window->IsFullscreen();
    // Find returns the first match, so without this it would return the earlier W press.
    first.events.clear();
    SDL_Event f11{};
    f11.type = SDL_KEYDOWN;
    f11.key.keysym.sym = SDLK_F11;
    Push(f11);
    t.Frames(1);
    EXPECT_NE(window->IsFullscreen(), wasFullscreen);
    ASSERT_TRUE(first.Find(InputEventType::KeyDown));
    EXPECT_STREQ(first.Find(InputEventType::KeyDown)->name, "F11");

    // A removed sink hears nothing more; closing the window quits the runtime.
    window->RemoveInputSink(&second);
    // Emptied after the removal, so anything found at the end arrived when it should not have.
    second.events.clear();
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    // Pushing just queues the event. The quit request appears once a frame has handled it.
    EXPECT_FALSE(runtime.QuitRequested());
    t.runtime.Frame(1.0f / 60.0f);
    EXPECT_TRUE(runtime.QuitRequested());
    EXPECT_TRUE(second.events.empty());
}

TEST_F(WindowScene, ResizingAnnouncesTheNewSizeAndTheFrameFollows) {
    Testing::ShowcaseScene scene;
    scene.Build(runtime);
    RecordingSink sink;
    window->AddInputSink(&sink);
    t.Frames(1);
    // SDL reports the window of the current GL context, which gives the test a handle for resizing
    // it from outside the engine.
    SDL_Window* sdlWindow = SDL_GL_GetCurrentWindow();
    ASSERT_NE(sdlWindow, nullptr);
    SDL_SetWindowSize(sdlWindow, 500, 300);
    const InputEvent* resized = nullptr;
    // The window system may apply a resize late, so the test polls for up to 100 frames with 10 ms
    // between them. The loop ends as soon as the event is found, which matters because resized
    // points into sink.events and the next clear would invalidate it.
    for (int i = 0; i < 100 && !resized; ++i) {
        sink.events.clear();
        SDL_Delay(10);
        t.Frames(1);
        for (const auto& e : sink.events)
            if (e.type == InputEventType::WindowResized && e.width == 500) resized = &e;
    }
    ASSERT_NE(resized, nullptr) << "no WindowResized with the new size";
    EXPECT_EQ(resized->height, 300);
    EXPECT_EQ(window->DrawableWidth(), 500);
    EXPECT_EQ(renderer.ViewportWidth(), 500);
    EXPECT_EQ(scene.camera->PixelHeight(), 300);  // projections follow the new size
    const Picture image = Shoot("resized");
    EXPECT_EQ(image.width, 500);
    EXPECT_EQ(image.height, 300);
    // Projected again with the new size: the pixel found at 640 x 400 would no longer be on the
    // capsule.
    const Rgb body = image.Around(Screen(scene.CapsuleCentre, *scene.camera));
    EXPECT_GT(body.r, body.g + 40) << "the capsule is still where the camera says " << Describe(body);
}

TEST_F(WindowScene, FrameCapAndFrameTimes) {
    window->SetTargetFrameRate(30);
    EXPECT_EQ(window->TargetFrameRate(), 30);
    // This first wait sets the starting point, and its own frame time is thrown away. The six
    // measured waits then cover six whole intervals.
    window->WaitForNextFrame();
    const Uint64 start = SDL_GetPerformanceCounter();
    float total = 0;
    for (int i = 0; i < 6; ++i) total += window->WaitForNextFrame();
    const double elapsed = static_cast<double>(SDL_GetPerformanceCounter() - start) / SDL_GetPerformanceFrequency();
    EXPECT_GE(elapsed, 6.0 / 30.0 - 0.01);  // six frames at 30 per second take at least 0.2 s
    EXPECT_NEAR(total, elapsed, 0.03);      // and the frame times add up to the time that passed
    window->SetTargetFrameRate(0);
    const float uncapped = window->WaitForNextFrame();
    EXPECT_LT(uncapped, 0.02f);
    // Longer than the 0.1 s limit on a frame time, so the next value must be the limit and not
    // 0.15.
    SDL_Delay(150);
    EXPECT_FLOAT_EQ(window->WaitForNextFrame(), 0.1f);  // a stall is capped
}

TEST_F(WindowScene, DrawingTwoHundredObjectsAllocatesNothingOnceSettled) {
    Testing::ShowcaseScene scene;
    scene.Build(runtime);
    for (int i = 0; i < 200; ++i) {
        SceneObject& o = runtime.CreateObject("Prop");
        // Lays the props out in 20 columns and 10 rows. Prop 45 is in column 5 of row 2: x = 5 *
        // 0.7 - 7.0 = -3.5 and z = 2 * 0.9 - 2.0 = -0.2.
        o.SetPosition({static_cast<float>(i % 20) * 0.7f - 7.0f, 0.3f, static_cast<float>(i / 20) * 0.9f - 2.0f});
        auto* r = o.AddComponent<MeshRenderer>();
        r->Mesh = static_cast<MeshKind>(i % 8);
        r->Size = {0.4f, 0.6f, 0.4f};
        r->Material.Color = Color::FromHex(0x3366CC + static_cast<uint32_t>(i) * 977);
        // Every fourth prop is see-through, 50 of the 200, so both the opaque and the transparent
        // draw list are well filled.
        if (i % 4 == 0) r->Material.SetFloat("_Transparency", 0.6f);
        if (i % 5 == 0) o.AddComponent<BlobShadow>()->Radius = 0.3f;
        if (i % 25 == 0) {
            auto* burst = o.AddComponent<ParticleBurst>();
            // Looping keeps the bursts running through the warm-up and into the measured frames.
            burst->Loop = true;
            burst->Play();
        }
    }
    // Gives buffers that grow on first use a second's worth of frames to reach their working size
    // before counting starts.
    for (int i = 0; i < 60; ++i) t.Frames(1);
    // Makes sure the scene is really being drawn. A frame that had culled nearly everything could
    // pass the allocation check without proving much.
    EXPECT_GE(renderer.LastDrawList().opaque.size() + renderer.LastDrawList().transparent.size(), 150u);
    // Taken before counting starts, because writing and loading a PNG allocates.
    Shoot("crowd");

    // If the counter were not hooked in, it would report zero whatever happened and the check
    // below would mean nothing.
    ASSERT_TRUE(AllocationCounter::Works());
    AllocationCounter::Start();
    for (int i = 0; i < 60; ++i) runtime.Frame(1.0f / 60.0f);
    EXPECT_EQ(AllocationCounter::Stop(), 0u);
}
