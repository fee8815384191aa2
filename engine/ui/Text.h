#pragma once
#include <cstring>
#include <string>
#include <string_view>

#include "engine/math/Vector2.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/TextAnchor.h"

namespace Engine {

// A line or paragraph of UTF-8 text inside the widget's rectangle, in DejaVu Sans (Latin and
// Cyrillic). FontSize is in canvas units (the height of a line); Wrap breaks lines at the
// rectangle's width; text that does not fit overflows the rectangle rather than vanishing.
// Texts do not catch the pointer unless RaycastTarget is set, so a label never steals the press
// of the button under it.
class Text : public Graphic {
public:
    Text() : Graphic(UiKind::Text) { RaycastTarget = false; }

    const std::string& GetText() const { return text; }
    // In place, without allocating once the text has grown to its size (a counter set every
    // frame); `value` may be a part of the text itself.
    void SetText(std::string_view value) {
        if (value.size() > text.capacity()) {
            text = std::string(value);
            return;
        }
        const size_t offset = value.data() >= text.data() && value.data() <= text.data() + text.size()
                                  ? static_cast<size_t>(value.data() - text.data())
                                  : std::string::npos;
        if (offset == std::string::npos) {
            text.resize(value.size());
            if (!value.empty()) std::memcpy(text.data(), value.data(), value.size());
        } else {
            text.erase(0, offset);
            text.resize(value.size());
        }
    }

    float FontSize = 24.0f;
    TextAnchor Alignment = TextAnchor::UpperLeft;
    bool Bold = false;
    bool Wrap = true;
    // Line height as a multiple of FontSize.
    float LineSpacing = 1.0f;
    // An edge drawn around every glyph, so a label stays readable over any background (names
    // over the arena); alpha 0 draws none. The width is in canvas units, at least one pixel.
    Engine::Color OutlineColor = Engine::Color::Clear();
    float OutlineWidth = 1.0f;
    // A drop shadow drawn under the text (none while its alpha is 0), offset in canvas units
    // (x right, y up), so a label stays readable over a busy picture. Its alpha is multiplied by
    // the text's own.
    Engine::Color ShadowColor{0.0f, 0.0f, 0.0f, 0.0f};
    Vector2 ShadowOffset{2.0f, -2.0f};

    void VisitFields(FieldVisitor& v) override;

private:
    std::string text;
};

}  // namespace Engine
