/*
 * Hands an image's picture, fill and shape settings to a field visitor by name, after those of the
 * Graphic base.
 */
#include "engine/ui/Image.h"

namespace Engine {

void Image::VisitFields(FieldVisitor& v) {
    Graphic::VisitFields(v);
    v("Sprite", Sprite);
    v("Icon", Icon);
    v("Type", Type);
    v("FillMethod", Method);
    v("FillAmount", FillAmount);
    v("CornerRadius", CornerRadius);
    v("PreserveAspect", PreserveAspect);
}

THICKET_COMPONENT(Image)

}  // namespace Engine
