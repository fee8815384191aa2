/*
 * Turns the laid-out nodes into ImGui draw lists and hands these to OpenGL. BuildFrame works
 * without a GL context: it walks the nodes in order, keeps one clip rectangle pushed, and sends
 * images to DrawImage and texts to DrawText; Render then submits the finished lists when attached.
 * The painter has its own ImGui context and makes it current before using ImGui, so it can live
 * beside another one. Attach must come before sprites get textures, and Detach, also run by the
 * destructor, needs the GL context that made them.
 */
#include "engine/ui/UiPainter.h"

#include <epoxy/gl.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <backends/imgui_impl_opengl3.h>
#include <stb_image.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <map>
#include <new>
#include <set>
#include <string>

#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"
#include "engine/core/RenderTextures.h"
#include "engine/core/SceneObject.h"
#include "engine/core/ResourceStore.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiIcons.h"

namespace Engine {

namespace {

// ImGui's heap goes through the global operator new, like the rest of the program, so one
// count of allocations covers the UI too. Set once, before the first context exists, and never
// changed (memory must be freed by the allocator that made it).
void* ImAlloc(size_t size, void*) { return ::operator new(size); }
void ImFree(void* p, void*) { ::operator delete(p); }
void RouteImGuiAllocations() {
    static const bool done = [] {
        ImGui::SetAllocatorFunctions(&ImAlloc, &ImFree, nullptr);
        return true;
    }();
    (void)done;
}

// Latin with its supplement, Cyrillic with its supplement, general punctuation (dashes, quotes,
// ellipsis), the rouble and euro signs, numero, arrows and the infinity sign.
const ImWchar GlyphRanges[] = {0x0020, 0x00FF, 0x0400, 0x052F, 0x2000, 0x206F, 0x20AC, 0x20BD,
                               0x2116, 0x2116, 0x2190, 0x2193, 0x221E, 0x221E, 0};

// Sizes the glyphs are rasterised at; text is drawn from the smallest that is not smaller than
// wanted (scaled down), or the largest (scaled up).
constexpr float RegularSizes[] = {16.0f, 32.0f, 64.0f};
// Bold starts at 32, so small bold text is scaled down from there: 16 pixels draws at half size.
constexpr float BoldSizes[] = {32.0f, 64.0f};

ImU32 Pack(const Color& c) { return c.ToAbgr32(); }

// The same colour, darker by the factor (alpha kept).
ImU32 Shade(ImU32 packed, float f) {
    ImVec4 c = ImGui::ColorConvertU32ToFloat4(packed);
    return ImGui::ColorConvertFloat4ToU32(ImVec4(c.x * f, c.y * f, c.z * f, c.w));
}

// ---- Drawn icons ----

// Draws in a unit square (-1..1, y down) mapped onto the screen: centred at `c`, `s` pixels per
// unit, turned counter-clockwise by the rotation whose cosine and sine are given.
struct Pen {
    ImDrawList* dl;
    ImVec2 c;
    float s;
    float cs = 1, sn = 0;
    ImU32 col;

    // With cs = 0 and sn = 1, a quarter turn, (1, 0) lands on (0, -1), which is up on a screen
    // whose y grows downwards.
    ImVec2 P(float x, float y) const {
        const float rx = x * cs + y * sn, ry = -x * sn + y * cs;
        return {c.x + rx * s, c.y + ry * s};
    }
    // Adds to the rotation already there by the angle-sum formulas, so turns can be chained; the
    // copy leaves this pen as it was.
    Pen Turned(float radians) const {
        Pen p = *this;
        const float c2 = std::cos(radians), s2 = std::sin(radians);
        p.cs = cs * c2 - sn * s2;
        p.sn = sn * c2 + cs * s2;
        return p;
    }
    Pen WithColor(ImU32 colour) const {
        Pen p = *this;
        p.col = colour;
        return p;
    }
    float Angle() const { return std::atan2(sn, cs); }
    // A convex polygon in any winding (anti-aliasing wants clockwise on screen).
    void Poly(std::initializer_list<ImVec2> unit) const {
        ImVec2 pts[12];
        int n = 0;
        for (const ImVec2& u : unit)
            if (n < 12) pts[n++] = P(u.x, u.y);
        // Twice the signed area. With y down a positive sum means clockwise on screen, as for (0,
        // 0), (1, 0), (1, 1), which gives 1; a negative one has its points reversed.
        float area = 0;
        for (int i = 0; i < n; ++i) {
            const ImVec2& a = pts[i];
            const ImVec2& b = pts[(i + 1) % n];
            area += a.x * b.y - b.x * a.y;
        }
        if (area < 0)
            for (int i = 0; i < n / 2; ++i) std::swap(pts[i], pts[n - 1 - i]);
        dl->AddConvexPolyFilled(pts, n, col);
    }
    void Box(float x0, float y0, float x1, float y1) const { Poly({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}); }
    void Line(float x0, float y0, float x1, float y1, float thick) const { dl->AddLine(P(x0, y0), P(x1, y1), col, thick * s); }
    void Disc(float x, float y, float r) const { dl->AddCircleFilled(P(x, y), r * s, col); }
    void Ring(float x, float y, float r, float thick) const { dl->AddCircle(P(x, y), r * s, col, 0, thick * s); }
    // Angles in the unit square's terms: 0 points right, growing clockwise on screen.
    void Arc(float x, float y, float r, float a0, float a1, float thick) const {
        // Turning the pen counter-clockwise lowers every screen angle.
        dl->PathArcTo(P(x, y), r * s, a0 - Angle(), a1 - Angle(), 0);
        dl->PathStroke(col, 0, thick * s);
    }
};

void Speaker(const Pen& p) {
    p.Box(-0.9f, -0.3f, -0.45f, 0.3f);
    p.Poly({{-0.45f, -0.3f}, {0.05f, -0.8f}, {0.05f, 0.8f}, {-0.45f, 0.3f}});
}

void EyeShape(const Pen& p) {
    ImVec2 pts[33];
    for (int i = 0; i < 32; ++i) {
        const float t = static_cast<float>(i) / 32.0f * 2.0f * Mathf::PI;
        pts[i] = p.P(std::cos(t) * 0.95f, std::sin(t) * 0.55f);
    }
    p.dl->AddPolyline(pts, 32, p.col, ImDrawFlags_Closed, 0.12f * p.s);
    p.Disc(0, 0, 0.28f);
}

// False for a name that is not an icon.
bool DrawIcon(std::string_view name, const Pen& p) {
    // Names are compared in turn, with exact case. Filled shapes that are not convex are put
    // together from convex pieces, because the polygon call is meant for convex outlines.
    const float pi = Mathf::PI;
    if (name == "Circle") { p.Disc(0, 0, 0.9f); return true; }
    if (name == "Ring") { p.Ring(0, 0, 0.8f, 0.2f); return true; }
    if (name == "Plus") { p.Box(-0.9f, -0.22f, 0.9f, 0.22f); p.Box(-0.22f, -0.9f, 0.22f, 0.9f); return true; }
    if (name == "Cross") { p.Line(-0.7f, -0.7f, 0.7f, 0.7f, 0.36f); p.Line(0.7f, -0.7f, -0.7f, 0.7f, 0.36f); return true; }
    if (name == "Check") {
        const ImVec2 pts[] = {p.P(-0.75f, 0.05f), p.P(-0.25f, 0.55f), p.P(0.8f, -0.55f)};
        p.dl->AddPolyline(pts, 3, p.col, 0, 0.3f * p.s);
        return true;
    }
    if (name == "Heart") {
        p.Disc(-0.42f, -0.3f, 0.46f);
        p.Disc(0.42f, -0.3f, 0.46f);
        p.Poly({{-0.86f, -0.16f}, {0.86f, -0.16f}, {0.0f, 0.85f}});
        return true;
    }
    if (name == "Star") {
        ImVec2 outer[5], inner[5];
        for (int i = 0; i < 5; ++i) {
            // Tips start at twelve o'clock and follow every 72 degrees; the inner corners sit 36
            // degrees after each tip.
            const float a = -pi / 2 + static_cast<float>(i) * 2 * pi / 5;
            outer[i] = {std::cos(a) * 0.95f, std::sin(a) * 0.95f};
            inner[i] = {std::cos(a + pi / 5) * 0.4f, std::sin(a + pi / 5) * 0.4f};
        }
        p.Poly({inner[0], inner[1], inner[2], inner[3], inner[4]});
        // Spike i stands between the inner corners before and after its tip: for i = 0 these are 4
        // and 0. Adding 4 and taking the remainder avoids a negative index.
        for (int i = 0; i < 5; ++i) p.Poly({inner[(i + 4) % 5], outer[i], inner[i]});
        return true;
    }
    if (name == "Triangle") { p.Poly({{0, -0.85f}, {0.9f, 0.75f}, {-0.9f, 0.75f}}); return true; }
    if (name == "Play") { p.Poly({{-0.6f, -0.85f}, {0.85f, 0}, {-0.6f, 0.85f}}); return true; }
    if (name == "ArrowRight" || name == "ArrowLeft" || name == "ArrowUp" || name == "ArrowDown") {
        // The arrow is defined pointing right; a positive turn is counter-clockwise, so up is a
        // quarter turn and down a negative one.
        const float turn = name == "ArrowRight" ? 0.0f : name == "ArrowUp" ? pi / 2 : name == "ArrowLeft" ? pi : -pi / 2;
        const Pen q = p.Turned(turn);
        q.Box(-0.85f, -0.2f, 0.15f, 0.2f);
        q.Poly({{0.1f, -0.7f}, {0.9f, 0}, {0.1f, 0.7f}});
        return true;
    }
    if (name == "Bolt") {
        // A zigzag is concave, so the two spikes and the band joining them are separate polygons.
        p.Poly({{0.25f, -0.95f}, {-0.05f, 0.15f}, {-0.55f, 0.15f}});
        p.Poly({{0.55f, -0.15f}, {-0.25f, 0.95f}, {0.05f, -0.15f}});
        p.Poly({{0.05f, -0.15f}, {0.55f, -0.15f}, {-0.05f, 0.15f}, {-0.55f, 0.15f}});
        return true;
    }
    if (name == "Shield") {
        p.Poly({{0, -0.95f}, {0.8f, -0.65f}, {0.7f, 0.2f}, {0, 0.95f}, {-0.7f, 0.2f}, {-0.8f, -0.65f}});
        return true;
    }
    if (name == "Coin") {
        p.Disc(0, 0, 0.9f);
        // The inner ring is the pen's own colour at 70 percent brightness, so it follows the
        // image's tint.
        p.WithColor(Shade(p.col, 0.7f)).Ring(0, 0, 0.6f, 0.12f);
        return true;
    }
    if (name == "Gem") {
        p.Poly({{-0.5f, -0.75f}, {0.5f, -0.75f}, {0.9f, -0.25f}, {0, 0.9f}, {-0.9f, -0.25f}});
        return true;
    }
    if (name == "Lock") {
        p.Box(-0.7f, -0.1f, 0.7f, 0.9f);
        // From pi to 2 pi runs over the top, as angles grow clockwise: left, up, right.
        p.Arc(0, -0.1f, 0.45f, pi, 2 * pi, 0.2f);
        return true;
    }
    if (name == "Gear") {
        p.Disc(0, 0, 0.62f);
        // Each tooth starts at 0.45, inside the body's radius of 0.62, so it joins on. Eight turns
        // of 45 degrees close the circle.
        for (int i = 0; i < 8; ++i) p.Turned(static_cast<float>(i) * pi / 4).Box(-0.17f, -0.95f, 0.17f, -0.45f);
        return true;
    }
    if (name == "Pause") { p.Box(-0.6f, -0.8f, -0.2f, 0.8f); p.Box(0.2f, -0.8f, 0.6f, 0.8f); return true; }
    if (name == "Menu") {
        p.Box(-0.85f, -0.7f, 0.85f, -0.4f);
        p.Box(-0.85f, -0.15f, 0.85f, 0.15f);
        p.Box(-0.85f, 0.4f, 0.85f, 0.7f);
        return true;
    }
    if (name == "SoundOn") {
        Speaker(p);
        p.Arc(0.05f, 0, 0.45f, -pi / 4, pi / 4, 0.12f);
        p.Arc(0.05f, 0, 0.8f, -pi / 4, pi / 4, 0.12f);
        return true;
    }
    if (name == "SoundOff") {
        Speaker(p);
        p.Line(0.35f, -0.35f, 0.85f, 0.35f, 0.15f);
        p.Line(0.85f, -0.35f, 0.35f, 0.35f, 0.15f);
        return true;
    }
    if (name == "Clock") {
        p.Ring(0, 0, 0.8f, 0.16f);
        p.Line(0, 0, 0, -0.55f, 0.14f);
        p.Line(0, 0, 0.4f, 0, 0.14f);
        return true;
    }
    if (name == "Reload") {
        // The arc leaves a gap of 0.9 radians near the top: it starts 0.6 past twelve o'clock and
        // ends 0.3 short of it, one turn later.
        const float a0 = -pi / 2 + 0.6f, a1 = 3 * pi / 2 - 0.3f, r = 0.65f;
        p.Arc(0, 0, r, a0, a1, 0.18f);
        // The arrowhead sits on the arc's end: n points outwards along the radius and t along the
        // direction of travel, so its tip continues the sweep.
        const ImVec2 at{std::cos(a1) * r, std::sin(a1) * r};
        const ImVec2 n{std::cos(a1), std::sin(a1)}, t{-std::sin(a1), std::cos(a1)};
        p.Poly({{at.x + t.x * 0.35f, at.y + t.y * 0.35f}, {at.x + n.x * 0.3f, at.y + n.y * 0.3f},
                {at.x - n.x * 0.3f, at.y - n.y * 0.3f}});
        return true;
    }
    if (name == "Crosshair") {
        p.Ring(0, 0, 0.6f, 0.12f);
        p.Line(0, -0.95f, 0, -0.35f, 0.12f);
        p.Line(0, 0.35f, 0, 0.95f, 0.12f);
        p.Line(-0.95f, 0, -0.35f, 0, 0.12f);
        p.Line(0.35f, 0, 0.95f, 0, 0.12f);
        p.Disc(0, 0, 0.1f);
        return true;
    }
    if (name == "Bullet") {
        p.Box(-0.25f, -0.3f, 0.25f, 0.85f);
        p.Disc(0, -0.3f, 0.25f);
        return true;
    }
    if (name == "Eye") { EyeShape(p); return true; }
    if (name == "EyeSlash") { EyeShape(p); p.Line(-0.8f, 0.8f, 0.8f, -0.8f, 0.14f); return true; }
    // Three quarters of a circle, from three o'clock clockwise to twelve.
    if (name == "Spinner") { p.Arc(0, 0, 0.75f, 0, 1.5f * pi, 0.2f); return true; }
    if (name == "Wall") {
        p.Box(-0.9f, -0.8f, -0.05f, -0.35f);
        p.Box(0.05f, -0.8f, 0.9f, -0.35f);
        p.Box(-0.9f, -0.25f, -0.5f, 0.2f);
        p.Box(-0.4f, -0.25f, 0.4f, 0.2f);
        p.Box(0.5f, -0.25f, 0.9f, 0.2f);
        p.Box(-0.9f, 0.3f, -0.05f, 0.75f);
        p.Box(0.05f, 0.3f, 0.9f, 0.75f);
        return true;
    }
    if (name == "Home") {
        p.Poly({{0, -0.9f}, {0.95f, 0}, {-0.95f, 0}});
        p.Box(-0.65f, 0, 0.65f, 0.85f);
        return true;
    }
    return false;
}

// Names and IsKnown read this list, while DrawIcon compares against its own literals. A new icon
// goes into both, or it is either reported as unknown or announced without being drawn.
constexpr std::string_view IconNames[] = {
    "Circle", "Ring",   "Plus",     "Cross",    "Check",   "Heart",    "Star",     "Triangle", "Play",
    "ArrowLeft", "ArrowRight", "ArrowUp", "ArrowDown", "Bolt", "Shield", "Coin", "Gem", "Lock",
    "Gear",   "Pause",  "Menu",     "SoundOn",  "SoundOff", "Clock",   "Reload",   "Crosshair", "Bullet",
    "Eye",    "EyeSlash", "Spinner", "Wall",    "Home"};

}  // namespace

namespace UiIcons {
std::span<const std::string_view> Names() { return IconNames; }
bool IsKnown(std::string_view name) {
    for (std::string_view n : IconNames)
        if (n == name) return true;
    return false;
}
}  // namespace UiIcons

// ---- The painter ----

struct UiPainter::Impl {
    ImGuiContext* context = nullptr;
    ImFont* regular[std::size(RegularSizes)] = {};
    ImFont* bold[std::size(BoldSizes)] = {};
    bool fontsLoaded = false;
    // True between a successful Attach and Detach. Sprite textures are made only in that span.
    bool attached = false;
    UiFrameStats stats;

    struct Sprite {
        GLuint texture = 0;
        int width = 0, height = 0;
        bool failed = false;
        bool bottomUp = false;
    };
    // One shared slot, overwritten by the next picture found, so a pointer to it must be used
    // before then. The texture belongs to the window's pictures and is not deleted here.
    Sprite picture;  // the window's picture found by the last lookup
    // Owns its textures. Failed loads are stored too, so a missing file is tried and logged once.
    // Map nodes don't move on insertion, which keeps returned pointers good until ReleaseTextures.
    std::map<std::string, Sprite, std::less<>> sprites;
    std::set<std::string, std::less<>> reported;  // unknown icons and sprites already logged once

    struct Line {
        const char* begin;
        const char* end;
        float width;
    };
    // Kept between texts so that its storage is reused; the pointers go into the string of the
    // text being drawn.
    std::vector<Line> lines;

    ImDrawList* dl = nullptr;
    // Set for the length of one BuildFrame and null after it; SpriteFor and DrawText read it
    // without a check.
    const FrameInput* frame = nullptr;

    void Use() const { ImGui::SetCurrentContext(context); }

    // A regular text of 20 pixels gets the 32 font, one of 100 gets the 64 font scaled up. Bold
    // falls back to the regular list when its first size didn't load, and the atlas's first font
    // is the last resort.
    ImFont* Pick(float pixelSize, bool wantBold) const {
        ImFont* const* list = wantBold && bold[0] ? bold : regular;
        const size_t n = wantBold && bold[0] ? std::size(BoldSizes) : std::size(RegularSizes);
        for (size_t i = 0; i < n; ++i)
            if (list[i] && list[i]->FontSize >= pixelSize) return list[i];
        for (size_t i = n; i-- > 0;)
            if (list[i]) return list[i];
        return ImGui::GetIO().Fonts->Fonts.Size ? ImGui::GetIO().Fonts->Fonts[0] : nullptr;
    }

    void ReportOnce(const std::string& key, const std::string& message) {
        // insert reports whether the key was new, so the same problem in every frame is logged one
        // time.
        if (reported.insert(key).second) Debug::LogWarning(message);
    }

    const Sprite* SpriteFor(std::string_view path) {
        // A picture the window draws wins over a file, and is looked up afresh each time: it may
        // appear (a portrait drawn) or change size after the image first asked for it.
        if (frame->pictures && attached)
            if (const RenderTextures::Texture* t = frame->pictures->Find(path); t && t->handle) {
                picture = Sprite{static_cast<GLuint>(t->handle), t->width, t->height, false, t->bottomUp};
                return &picture;
            }
        if (auto it = sprites.find(path); it != sprites.end()) return it->second.failed ? nullptr : &it->second;
        // Textures exist only with a GL context; headless, sprites are drawn as their colour.
        if (!attached || !frame->resources) return nullptr;
        Sprite sprite;
        try {
            const std::filesystem::path file = frame->resources->FileFor(path, ".png");
            int w = 0, h = 0, n = 0;
            // The 4 asks for RGBA whatever the file holds; n receives the file's own channel count
            // and is not used.
            unsigned char* pixels = stbi_load(file.string().c_str(), &w, &h, &n, 4);
            if (!pixels || w <= 0 || h <= 0 || w > 8192 || h > 8192) {
                if (pixels) stbi_image_free(pixels);
                throw DataError(file.string() + ": not a readable PNG image of at most 8192 x 8192");
            }
            // The binding in place before is put back after the upload, so other GL code keeps the
            // texture it had bound.
            GLint previous = 0;
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
            glGenTextures(1, &sprite.texture);
            glBindTexture(GL_TEXTURE_2D, sprite.texture);
            // No mipmaps are uploaded and GL's default minifying filter needs them; without this
            // line the texture would be incomplete.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
            glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
            stbi_image_free(pixels);
            sprite.width = w;
            sprite.height = h;
        } catch (const std::exception& e) {
            Debug::LogWarning(std::string("sprite '") + std::string(path) + "': " + e.what());
            sprite = Sprite{};
            sprite.failed = true;
        }
        auto [it, inserted] = sprites.emplace(std::string(path), sprite);
        return it->second.failed ? nullptr : &it->second;
    }

    // Needs the GL context current. Clearing the map also forgets failed loads, so they are tried
    // again after a new Attach.
    void ReleaseTextures() {
        for (auto& [path, sprite] : sprites)
            if (sprite.texture) glDeleteTextures(1, &sprite.texture);
        sprites.clear();
    }

    // ---- Widgets ----

    // The rectangle's corners, turned about the widget's pivot.
    struct Frame {
        Rect r;
        float cs = 1, sn = 0;
        ImVec2 pivot;
        bool turned = false;
        // Same turn as Pen::P but about the pivot: at 90 degrees a point 10 pixels right of the
        // pivot goes to 10 above it.
        ImVec2 Map(float x, float y) const {
            if (!turned) return {x, y};
            const float dx = x - pivot.x, dy = y - pivot.y;
            return {pivot.x + dx * cs + dy * sn, pivot.y - dx * sn + dy * cs};
        }
    };

    // r may have been shrunk by aspect or fill, but the pivot is taken from the node's full screen
    // rectangle, so the picture turns about the same point either way. Pivot.y counts from the
    // bottom, hence 1 - y: a pivot of (0, 0) is the bottom left corner.
    static Frame FrameOf(const UiNode& node, Rect r) {
        Frame f;
        f.r = r;
        if (node.rotation != 0.0f) {
            const float a = node.rotation * Mathf::Deg2Rad;
            f.cs = std::cos(a);
            f.sn = std::sin(a);
            f.turned = true;
            const Vector2 pivot = node.rect ? node.rect->Pivot : Vector2{0.5f, 0.5f};
            f.pivot = {node.screen.x + pivot.x * node.screen.width, node.screen.y + (1.0f - pivot.y) * node.screen.height};
        }
        return f;
    }

    // A null texture draws the plain colour. Rounding applies to upright rectangles; a turned one
    // is sent as its four mapped points, with rounding left out.
    void Quad(const Frame& f, ImTextureID texture, ImVec2 uv0, ImVec2 uv1, ImU32 col, float rounding) {
        const Rect& r = f.r;
        if (!f.turned) {
            const ImVec2 a{r.x, r.y}, b{r.XMax(), r.YMax()};
            if (texture) {
                if (rounding > 0) dl->AddImageRounded(texture, a, b, uv0, uv1, col, rounding);
                else dl->AddImage(texture, a, b, uv0, uv1, col);
            } else {
                dl->AddRectFilled(a, b, col, rounding);
            }
            return;
        }
        const ImVec2 p1 = f.Map(r.x, r.y), p2 = f.Map(r.XMax(), r.y), p3 = f.Map(r.XMax(), r.YMax()),
                     p4 = f.Map(r.x, r.YMax());
        if (texture)
            dl->AddImageQuad(texture, p1, p2, p3, p4, uv0, {uv1.x, uv0.y}, uv1, {uv0.x, uv1.y}, col);
        else
            dl->AddQuadFilled(p1, p2, p3, p4, col);
    }

    // A pie of `fill` (0..1) clockwise from twelve o'clock, cut to the rectangle.
    void RadialFill(const Frame& f, ImTextureID texture, ImVec2 uv0, ImVec2 uv1, ImU32 col, float fill) {
        const Rect& r = f.r;
        if (fill <= 0.0f || r.width <= 0 || r.height <= 0) return;
        const ImVec2 c{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
        const float hw = r.width * 0.5f, hh = r.height * 0.5f;
        const float sweep = fill * 2.0f * Mathf::PI;
        // Angle measured clockwise from up; the boundary point of the ray at that angle.
        auto edge = [&](float a) {
            // Scales the ray until it hits the nearer side. In a square with half sides of 50, 45
            // degrees gives t = 70.7 and lands on the corner. A direction close to an axis would
            // divide by almost zero, so that side is ruled out with FLT_MAX.
            const float dx = std::sin(a), dy = -std::cos(a);
            const float tx = std::fabs(dx) > 1e-6f ? hw / std::fabs(dx) : FLT_MAX;
            const float ty = std::fabs(dy) > 1e-6f ? hh / std::fabs(dy) : FLT_MAX;
            const float t = std::fmin(tx, ty);
            return ImVec2{c.x + dx * t, c.y + dy * t};
        };
        // The corners' angles, in clockwise order from up.
        const float ca = std::atan2(hw, hh);
        const float corners[] = {ca, Mathf::PI - ca, Mathf::PI + ca, 2 * Mathf::PI - ca};
        // Up to 37 step points and 4 corners, 41 in all, fit in the array.
        ImVec2 pts[48];
        int n = 0;
        const int steps = 36;
        int corner = 0;
        for (int i = 0; i <= steps && n < 46; ++i) {
            const float a = sweep * static_cast<float>(i) / steps;
            // Corners passed since the last step are put in first; without them the chord between
            // two steps would cut the corner off.
            while (corner < 4 && corners[corner] < a) {
                pts[n++] = edge(corners[corner]);
                ++corner;
            }
            pts[n++] = edge(a);
        }
        // Plain colour also needs a texture coordinate: the atlas's white pixel, which leaves the
        // vertex colour as it is.
        const ImVec2 white = dl->_Data->TexUvWhitePixel;
        auto uv = [&](ImVec2 p) {
            if (!texture) return white;
            const float u = (p.x - r.x) / r.width, v = (p.y - r.y) / r.height;
            return ImVec2{uv0.x + (uv1.x - uv0.x) * u, uv0.y + (uv1.y - uv0.y) * v};
        };
        if (texture) dl->PushTextureID(texture);
        dl->PrimReserve((n - 1) * 3, n + 1);
        // Read after PrimReserve, which may start a new vertex offset and so reset the index.
        const ImDrawIdx base = static_cast<ImDrawIdx>(dl->_VtxCurrentIdx);
        // Texture coordinates come from the unturned point and Map is applied to the position
        // alone, so the picture turns with the shape.
        dl->PrimWriteVtx(f.Map(c.x, c.y), uv(c), col);
        for (int i = 0; i < n; ++i) dl->PrimWriteVtx(f.Map(pts[i].x, pts[i].y), uv(pts[i]), col);
        // A fan around the centre: n edge points make n - 1 triangles, which matches the counts
        // reserved above.
        for (int i = 0; i + 1 < n; ++i) {
            dl->PrimWriteIdx(base);
            dl->PrimWriteIdx(static_cast<ImDrawIdx>(base + 1 + i));
            dl->PrimWriteIdx(static_cast<ImDrawIdx>(base + 2 + i));
        }
        if (texture) dl->PopTextureID();
    }

    void DrawImage(const UiNode& node, const Image& image) {
        const Color colour = image.DrawColor();
        if (colour.a <= 0.0f) return;
        const ImU32 col = Pack(colour);
        Rect r = node.screen;
        // Wholly outside its mask (a tile scrolled away): nothing to draw.
        const Rect visible = Rect::Intersection(r, node.clip);
        // A turned image is not culled, because its screen rectangle is the unturned one and may
        // miss where the corners end up.
        if (node.rotation == 0.0f && (visible.width <= 0 || visible.height <= 0)) return;
        ++stats.Images;
        if (!image.Icon.empty()) {
            const float side = std::fmin(r.width, r.height);
            if (side <= 0) return;
            // Half the shorter side is one unit: in a 200 x 100 rectangle the icon fills the
            // middle 100 x 100.
            Pen pen{dl, {r.x + r.width * 0.5f, r.y + r.height * 0.5f}, side * 0.5f, 1, 0, col};
            if (node.rotation != 0.0f) pen = pen.Turned(node.rotation * Mathf::Deg2Rad);
            if (DrawIcon(image.Icon, pen)) return;
            // An unknown name is logged, then the widget is drawn as if it had no icon.
            ReportOnce("icon:" + image.Icon, node.object->Path() + ": there is no icon '" + image.Icon + "'");
        }
        ImTextureID texture = nullptr;
        bool bottomUp = false;
        if (!image.Sprite.empty()) {
            if (const Sprite* sprite = SpriteFor(image.Sprite)) {
                bottomUp = sprite->bottomUp;
                texture = reinterpret_cast<ImTextureID>(static_cast<intptr_t>(sprite->texture));
                if (image.PreserveAspect && sprite->width > 0 && sprite->height > 0 && r.width > 0 && r.height > 0) {
                    const float aspect = static_cast<float>(sprite->width) / static_cast<float>(sprite->height);
                    // A 200 x 100 sprite has aspect 2; in a 100 x 100 rectangle it gets height 50
                    // and moves down 25.
                    if (r.width / r.height > aspect) {
                        const float w = r.height * aspect;
                        r.x += (r.width - w) * 0.5f;
                        r.width = w;
                    } else {
                        const float h = r.width / aspect;
                        r.y += (r.height - h) * 0.5f;
                        r.height = h;
                    }
                }
            }
        }
        // Canvas units to pixels, at most half the shorter side, where the ends become round.
        const float rounding = std::fmin(image.CornerRadius * node.pixelsPerUnit.x, std::fmin(r.width, r.height) * 0.5f);
        ImVec2 uv0{0, 0}, uv1{1, 1};
        if (image.Type == ImageType::Filled) {
            const float fill = Mathf::Clamp01(std::isfinite(image.FillAmount) ? image.FillAmount : 0.0f);
            if (fill <= 0.0f) return;
            switch (image.Method) {
                case FillMethod::Horizontal:
                    // The rectangle and the texture are cut by the same share, so the sprite is
                    // uncovered rather than squeezed.
                    r.width *= fill;
                    uv1.x = fill;
                    break;
                case FillMethod::Vertical:
                    // Fills from the bottom: at 0.25 a height of 100 starts 75 lower, is 25 high
                    // and shows v from 0.75 to 1.
                    r.y += r.height * (1.0f - fill);
                    r.height *= fill;
                    uv0.y = 1.0f - fill;
                    break;
                case FillMethod::Radial360:
                    // Flipped here because this case returns before the shared flip below.
                    if (bottomUp) {
                        uv0.y = 1.0f;
                        uv1.y = 0.0f;
                    }
                    RadialFill(FrameOf(node, r), texture, uv0, uv1, col, fill);
                    return;
            }
        }
        // The first row of such a texture is the bottom one. Flipping after the fill keeps the
        // right part: v from 0.75 to 1 becomes 0.25 to 0, still the bottom quarter.
        if (bottomUp) {
            uv0.y = 1.0f - uv0.y;
            uv1.y = 1.0f - uv1.y;
        }
        Quad(FrameOf(node, r), texture, uv0, uv1, col, std::fmax(0.0f, rounding));
    }

    void DrawText(const UiNode& node, const Text& text) {
        const std::string& s = text.GetText();
        // The caret blinks: it shows in the first half of each second. It also keeps an empty text
        // from being skipped.
        const bool caret = frame->caretText == &text && std::fmod(frame->time, 1.0) < 0.5;
        if (s.empty() && !caret) return;
        const Color colour = text.DrawColor();
        if (colour.a <= 0.0f) return;
        const float size = text.FontSize * node.pixelsPerUnit.y;
        // The negated test also turns away NaN.
        if (!(size >= 1.0f) || size > 4096.0f) return;
        ImFont* font = Pick(size, text.Bold);
        if (!font) return;
        const ImU32 col = Pack(colour);
        Color edge = text.OutlineColor;
        // Outline and shadow fade with the text, as their alpha is multiplied by its own.
        edge.a *= colour.a;
        const bool outline = edge.a > 0.0f;
        const ImU32 outlineCol = Pack(edge);
        // Whole pixels and at least one, so a thin outline doesn't vanish when the canvas is
        // scaled down.
        const float outlineWidth =
            std::fmax(1.0f, std::round(std::isfinite(text.OutlineWidth) ? text.OutlineWidth * node.pixelsPerUnit.y : 1.0f));
        Color shadowColour = text.ShadowColor;
        shadowColour.a *= colour.a;
        const bool shadow = shadowColour.a > 0.0f;
        const ImU32 shadowCol = shadow ? Pack(shadowColour) : 0;
        // Canvas units to pixels; the canvas's y points up, the screen's down.
        const ImVec2 shadowShift{text.ShadowOffset.x * node.pixelsPerUnit.x, -text.ShadowOffset.y * node.pixelsPerUnit.y};
        const Rect& r = node.screen;
        // CalcWordWrapPositionA takes a scale, not a pixel size: 20 pixels from the 32 font is
        // 0.625.
        const float scale = size / font->FontSize;
        const bool wrap = text.Wrap && r.width > 0;
        const char* const begin = s.data();
        const char* const end = begin + s.size();

        lines.clear();
        if (begin < end) {
            const char* p = begin;
            while (true) {
                const char* lineEnd = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
                if (!lineEnd) lineEnd = end;
                if (wrap) {
                    const char* brk = font->CalcWordWrapPositionA(scale, p, lineEnd, r.width);
                    if (brk <= p && p < lineEnd) {
                        // A single character wider than the rectangle still takes a line.
                        unsigned int c = 0;
                        brk = p + ImTextCharFromUtf8(&c, p, lineEnd);
                    }
                    lines.push_back({p, brk, 0});
                    // Blanks at the break are swallowed, so the next line doesn't start indented.
                    p = brk;
                    while (p < lineEnd && (*p == ' ' || *p == '\t')) ++p;
                    if (p < lineEnd) continue;
                } else {
                    lines.push_back({p, lineEnd, 0});
                }
                if (lineEnd == end) break;
                p = lineEnd + 1;
                // A text that ends in a newline gets an empty last line, which the caret can stand
                // on.
                if (p == end) {
                    lines.push_back({p, p, 0});
                    break;
                }
            }
        }
        // Reached with an empty text that has the caret; the loop below then still sets its
        // position.
        if (lines.empty()) lines.push_back({begin, begin, 0});

        const float lineHeight = size * (text.LineSpacing > 0 ? text.LineSpacing : 1.0f);
        // The first line counts its glyph size and each further one the line height: three lines
        // of 20 pixels at spacing 1.5 take 20 + 2 x 30 = 80.
        const float total = size + lineHeight * static_cast<float>(lines.size() - 1);
        const float fx = HorizontalFraction(text.Alignment);
        // The free height is shared out by the fraction: 0 puts the block at the top, 0.5 in the
        // middle, 1 at the bottom.
        float y = r.y + (r.height - total) * VerticalFractionFromTop(text.Alignment);
        float caretX = r.x + r.width * fx, caretY = y;
        ++stats.Texts;
        for (Line& line : lines) {
            line.width = font->CalcTextSizeA(size, FLT_MAX, 0.0f, line.begin, line.end).x;
            const float x = r.x + (r.width - line.width) * fx;
            if (line.begin < line.end) {
                const ImVec2 at{std::floor(x + 0.5f), std::floor(y + 0.5f)};
                if (shadow)
                    dl->AddText(font, size, {std::floor(x + shadowShift.x + 0.5f), std::floor(y + shadowShift.y + 0.5f)},
                                shadowCol, line.begin, line.end);
                if (outline) {
                    // Eight copies around the glyphs: an even edge, also on thin strokes.
                    static constexpr float Ring[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                                         {1, 0},   {-1, 1}, {0, 1},  {1, 1}};
                    for (const auto& d : Ring)
                        dl->AddText(font, size, {at.x + d[0] * outlineWidth, at.y + d[1] * outlineWidth}, outlineCol,
                                    line.begin, line.end);
                }
                dl->AddText(font, size, at, col, line.begin, line.end);
                // Counts each character once however many copies were drawn. Blanks, control
                // characters and ones the font replaces with its fallback are left out.
                for (const char* q = line.begin; q < line.end;) {
                    unsigned int c = 0;
                    q += ImTextCharFromUtf8(&c, q, line.end);
                    if (c > ' ' && c < 0x10000 && font->FindGlyphNoFallback(static_cast<ImWchar>(c))) ++stats.Glyphs;
                }
            }
            // Overwritten on each line, so the caret ends up after the last one.
            caretX = x + line.width;
            caretY = y;
            y += lineHeight;
        }
        if (caret) {
            const float w = std::fmax(1.0f, size * 0.06f);
            dl->AddRectFilled({caretX + 1, caretY}, {caretX + 1 + w, caretY + size}, col);
        }
    }
};

UiPainter::UiPainter(const std::filesystem::path& fontDirectory) : impl(std::make_unique<Impl>()) {
    // Comes before CreateContext, which already allocates.
    RouteImGuiAllocations();
    // The context that was current is restored at the end, so building a painter doesn't disturb
    // another user of ImGui.
    ImGuiContext* previous = ImGui::GetCurrentContext();
    impl->context = ImGui::CreateContext();
    ImGui::SetCurrentContext(impl->context);
    ImGuiIO& io = ImGui::GetIO();
    // Keeps ImGui from writing its settings and log files to the working directory.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
    io.DisplaySize = ImVec2(1280, 720);

    const std::filesystem::path regularFile = fontDirectory / "DejaVuSans.ttf";
    const std::filesystem::path boldFile = fontDirectory / "DejaVuSans-Bold.ttf";
    std::error_code ec;
    ImFontConfig config;
    config.OversampleH = 1;
    config.OversampleV = 1;
    if (std::filesystem::is_regular_file(regularFile, ec)) {
        for (size_t i = 0; i < std::size(RegularSizes); ++i)
            impl->regular[i] = io.Fonts->AddFontFromFileTTF(regularFile.string().c_str(), RegularSizes[i], &config, GlyphRanges);
        if (std::filesystem::is_regular_file(boldFile, ec))
            for (size_t i = 0; i < std::size(BoldSizes); ++i)
                impl->bold[i] = io.Fonts->AddFontFromFileTTF(boldFile.string().c_str(), BoldSizes[i], &config, GlyphRanges);
        impl->fontsLoaded = impl->regular[0] != nullptr;
    }
    if (!impl->fontsLoaded) {
        Debug::LogError("UI: the font " + regularFile.string() +
                        " is missing (package fonts-dejavu-core); texts fall back to a Latin-only font");
        io.Fonts->Clear();
        impl->regular[0] = io.Fonts->AddFontDefault();
    }
    // Rasterise on the CPU now: headless frames need the glyphs as much as drawn ones.
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsAlpha8(&pixels, &w, &h);
    ImGui::SetCurrentContext(previous ? previous : impl->context);
}

UiPainter::~UiPainter() {
    // Textures and the back-end go first, while the context they belong to still exists.
    Detach();
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::DestroyContext(impl->context);
    // Restoring the context just destroyed would leave a dangling pointer.
    ImGui::SetCurrentContext(previous == impl->context ? nullptr : previous);
}

// Needs a current GL context. A second call does nothing, and a failed start leaves the painter
// detached, so frames can still be built but Render returns at once.
void UiPainter::Attach() {
    if (impl->attached) return;
    impl->Use();
    if (!ImGui_ImplOpenGL3_Init("#version 330")) {
        Debug::LogError("UI: the OpenGL 3.3 back-end could not start; the interface is not drawn");
        return;
    }
    impl->attached = true;
}

void UiPainter::Detach() {
    if (!impl->attached) return;
    impl->Use();
    impl->ReleaseTextures();
    ImGui_ImplOpenGL3_Shutdown();
    impl->attached = false;
}

bool UiPainter::Attached() const { return impl->attached; }
bool UiPainter::FontsLoaded() const { return impl->fontsLoaded; }
const UiFrameStats& UiPainter::Stats() const { return impl->stats; }

void UiPainter::BuildFrame(const std::vector<UiNode>& nodes, const FrameInput& input) {
    Impl& m = *impl;
    m.Use();
    ImGuiIO& io = ImGui::GetIO();
    // ImGui wants a positive time step, and a size of at least 1 x 1 stands in for a window
    // without any.
    io.DisplaySize = ImVec2(static_cast<float>(input.width > 0 ? input.width : 1),
                            static_cast<float>(input.height > 0 ? input.height : 1));
    io.DeltaTime = input.deltaTime > 1e-4f ? input.deltaTime : 1e-4f;
    if (m.attached) ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    // The background list needs no ImGui window to draw into.
    m.dl = ImGui::GetBackgroundDrawList();
    m.frame = &input;
    m.stats = {};
    m.stats.Widgets = static_cast<int>(nodes.size());

    Rect currentClip{0, 0, io.DisplaySize.x, io.DisplaySize.y};
    // The false replaces the clip instead of intersecting it: node clips are already intersected
    // by the layout. One rectangle stays pushed from here to the final pop.
    m.dl->PushClipRect({currentClip.x, currentClip.y}, {currentClip.XMax(), currentClip.YMax()}, false);
    for (const UiNode& node : nodes) {
        if (node.clip.width <= 0 || node.clip.height <= 0) continue;
        // Swapped only when it differs, since a new clip can start a new draw command.
        if (!(node.clip == currentClip)) {
            currentClip = node.clip;
            m.dl->PopClipRect();
            m.dl->PushClipRect({currentClip.x, currentClip.y}, {currentClip.XMax(), currentClip.YMax()}, false);
        }
        ForEachWidget(node, [&m, &node](const UiBehaviour& c) {
            if (!c.Enabled() || c.IsDestroyed()) return;
            if (c.Kind() == UiKind::Image) m.DrawImage(node, static_cast<const Image&>(c));
            else if (c.Kind() == UiKind::Text) m.DrawText(node, static_cast<const Text&>(c));
        });
    }
    if (input.showFocus && input.focusRect.width > 0 && input.focusRect.height > 0) {
        // Drawn over everything, in the whole window: a dark rim under a bright ring that
        // breathes gently, so it reads on light and dark buttons alike.
        m.dl->PopClipRect();
        m.dl->PushClipRect({0, 0}, {io.DisplaySize.x, io.DisplaySize.y}, false);
        const Rect& r = input.focusRect;
        // Lengths are in pixels of a 720 high window: at 1440 the gap is 10 and the ring 8 thick,
        // while smaller windows keep the base size.
        const float unit = std::fmax(1.0f, io.DisplaySize.y / 720.0f);
        const float gap = 5.0f * unit, thick = 4.0f * unit;
        const float rounding = std::fmax(0.0f, input.focusRadius) + gap;
        // Alpha swings between 0.7 and 1, once for every 1.57 that input.time advances.
        const float pulse = 0.85f + 0.15f * static_cast<float>(std::cos(input.time * 4.0));
        const ImVec2 a{r.x - gap, r.y - gap}, b{r.XMax() + gap, r.YMax() + gap};
        m.dl->AddRect(a, b, Pack(Color{0.04f, 0.1f, 0.07f, 0.85f}), rounding, 0, thick + 3.0f * unit);
        m.dl->AddRect(a, b, Pack(Color{1.0f, 0.88f, 0.4f, pulse}), rounding, 0, thick);
    }
    m.dl->PopClipRect();
    ImGui::Render();
    const ImDrawData* data = ImGui::GetDrawData();
    m.stats.Vertices = data->TotalVtxCount;
    m.stats.Indices = data->TotalIdxCount;
    for (int i = 0; i < data->CmdListsCount; ++i) m.stats.DrawCommands += data->CmdLists[i]->CmdBuffer.Size;
    m.frame = nullptr;
}

// Submits what the last BuildFrame left, so that must have run first. Calling it again repeats the
// same picture.
void UiPainter::Render() {
    if (!impl->attached) return;
    impl->Use();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

bool UiPainter::HasGlyph(char32_t c, bool bold) const {
    impl->Use();
    // The sizes are loaded with one set of ranges, so a single size answers for them.
    const ImFont* font = impl->Pick(32.0f, bold);
    // Above 0xFFFF a 16-bit ImWchar would wrap: 0x10041 would be looked up as 0x41, the letter A.
    return font && c < 0x10000 && font->FindGlyphNoFallback(static_cast<ImWchar>(c)) != nullptr;
}

// Measures without wrapping: lines break at newlines, and their height is the pixel size, with no
// LineSpacing. An empty text gives zero.
Vector2 UiPainter::MeasureText(std::string_view text, float pixelSize, bool bold) const {
    impl->Use();
    const ImFont* font = impl->Pick(pixelSize, bold);
    if (!font || text.empty()) return {};
    const ImVec2 size = font->CalcTextSizeA(pixelSize, FLT_MAX, 0.0f, text.data(), text.data() + text.size());
    return {size.x, size.y};
}

}  // namespace Engine
