#pragma once
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/math/Vector2.h"
#include "engine/ui/Rect.h"
#include "engine/ui/UiFrameStats.h"
#include "engine/ui/UiLayout.h"

namespace Engine {

class ResourceStore;
class RenderTextures;
class Text;

// Turns laid-out widgets into ImGui draw lists and, with a GL context, onto the screen. Owns the
// ImGui context, the font atlas (DejaVu Sans, Latin and Cyrillic) and the sprite textures.
// Internal to the UI system; keeps ImGui out of every other header.
class UiPainter {
public:
    explicit UiPainter(const std::filesystem::path& fontDirectory);
    ~UiPainter();
    UiPainter(const UiPainter&) = delete;
    UiPainter& operator=(const UiPainter&) = delete;

    // The window's GL 3.3 context is current.
    void Attach();
    void Detach();
    bool Attached() const;

    struct FrameInput {
        int width = 0, height = 0;
        float deltaTime = 1.0f / 60.0f;
        double time = 0;                 // unscaled seconds, for the caret's blink
        const Text* caretText = nullptr;  // the focused input field's label
        ResourceStore* resources = nullptr;
        // Pictures drawn by the window, shown by images that name them as their sprite.
        const RenderTextures* pictures = nullptr;
        // The keyboard's focus: a ring around this rectangle (window pixels).
        bool showFocus = false;
        Rect focusRect;
        float focusRadius = 0;  // pixels, of the focused widget's corners
    };
    // Builds the draw lists of one frame; allocates nothing once the lists have grown.
    void BuildFrame(const std::vector<UiNode>& nodes, const FrameInput& input);
    // Draws the lists built last with the GL back-end (only when attached).
    void Render();

    const UiFrameStats& Stats() const;
    bool HasGlyph(char32_t c, bool bold) const;
    bool FontsLoaded() const;
    // Size in pixels of one line of text at `pixelSize`.
    Vector2 MeasureText(std::string_view text, float pixelSize, bool bold) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace Engine
