#pragma once
#include <string>
#include <string_view>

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
    void SetText(std::string_view value) { text.assign(value.data(), value.size()); }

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

    void VisitFields(FieldVisitor& v) override;

private:
    std::string text;
};

}  // namespace Engine
