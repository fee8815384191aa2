/*
 * Multiplies a graphic's colour by its tint for drawing, leaving the stored Color unchanged.
 */
#include "engine/ui/Graphic.h"

namespace Engine {

void Graphic::VisitFields(FieldVisitor& v) {
    v("Color", Color);
    v("RaycastTarget", RaycastTarget);
}

Color Graphic::DrawColor() const { return {Color.r * tint.r, Color.g * tint.g, Color.b * tint.b, Color.a * tint.a}; }

}  // namespace Engine
