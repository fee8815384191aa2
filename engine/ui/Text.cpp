/*
 * Hands the label's fields to a visitor by name, those of Graphic first, with the private string
 * going in as "Text".
 */
#include "engine/ui/Text.h"

namespace Engine {

void Text::VisitFields(FieldVisitor& v) {
    Graphic::VisitFields(v);
    v("Text", text);
    v("FontSize", FontSize);
    v("Alignment", Alignment);
    v("Bold", Bold);
    v("Wrap", Wrap);
    v("LineSpacing", LineSpacing);
    v("OutlineColor", OutlineColor);
    v("OutlineWidth", OutlineWidth);
    v("ShadowColor", ShadowColor);
    v("ShadowOffset", ShadowOffset);
}

THICKET_COMPONENT(Text)

}  // namespace Engine
