/*
 * Registers canvases with the UI system while they are enabled and computes their scale and
 * nesting.
 */
#include "engine/ui/Canvas.h"

#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/ui/UiSystem.h"

namespace Engine {

void Canvas::VisitFields(FieldVisitor& v) {
    v("Mode", Mode);
    v("ReferenceResolution", ReferenceResolution);
    v("MatchWidthOrHeight", MatchWidthOrHeight);
    v("SortOrder", SortOrder);
    v("KeyboardNavigation", KeyboardNavigation);
}

void Canvas::OnEnable() {
    if (UiSystem* ui = GetRuntime().GetSystem<UiSystem>()) ui->RegisterCanvas(*this);
}

void Canvas::OnDisable() {
    if (UiSystem* ui = GetRuntime().GetSystem<UiSystem>()) ui->UnregisterCanvas(*this);
}

float Canvas::ScaleFactorFor(float screenWidth, float screenHeight) const {
    // Without usable sizes the ratios below would divide by zero or take the logarithm of a
    // non-positive number.
    if (ReferenceResolution.x <= 0.0f || ReferenceResolution.y <= 0.0f || screenWidth <= 0.0f || screenHeight <= 0.0f)
        return 1.0f;
    const float match = Mathf::Clamp01(MatchWidthOrHeight);
    const float logW = std::log2(screenWidth / ReferenceResolution.x);
    const float logH = std::log2(screenHeight / ReferenceResolution.y);
    // A 2560 x 720 screen against 1280 x 720 gives logarithms 1 and 0; match 0.5 yields 2^0.5,
    // about 1.41.
    return std::exp2(logW + (logH - logW) * match);
}

Canvas* Canvas::ParentCanvas() const {
    // Starts at the parent, so a canvas never finds itself.
    for (SceneObject* o = Host().Parent(); o; o = o->Parent())
        if (Canvas* c = o->GetComponent<Canvas>()) return c;
    return nullptr;
}

THICKET_COMPONENT(Canvas)

}  // namespace Engine
