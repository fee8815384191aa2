/*
 * Keeps an enabled shadow registered with the Renderer system, if the runtime has one, and works
 * out its darkness from its own opacity and the state of an optional model.
 */
#include "engine/render/BlobShadow.h"

#include "engine/core/Runtime.h"
#include "engine/math/Mathf.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"

namespace Engine {

float BlobShadow::DrawnOpacity() const {
    float opacity = Mathf::Clamp01(Opacity);
    if (const MeshRenderer* model = FadeWith.Get()) {
        // A disabled model hides its shadow too; otherwise Opacity 0.45 with a DrawnVisibility of
        // 0.5 gives 0.225.
        if (!model->IsActiveAndEnabled()) return 0.0f;
        opacity *= model->DrawnVisibility();
    }
    return opacity;
}

void BlobShadow::VisitFields(FieldVisitor& v) {
    v("Radius", Radius);
    v("Opacity", Opacity);
    v("GroundHeight", GroundHeight);
    v("FadeWith", FadeWith);
}

void BlobShadow::OnEnable() {
    if (auto* renderer = GetRuntime().GetSystem<Renderer>()) renderer->Register(*this);
}

void BlobShadow::OnDisable() {
    if (auto* renderer = GetRuntime().GetSystem<Renderer>()) renderer->Unregister(*this);
}

THICKET_COMPONENT(BlobShadow)

}  // namespace Engine
