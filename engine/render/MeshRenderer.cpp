/*
 * Works out how visible a renderer is from its own material and its FadeWith chain, and registers
 * it with the Renderer while enabled.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/Runtime.h"
#include "engine/render/Renderer.h"

namespace Engine {

float MeshRenderer::DrawnVisibility() const {
    float v = Material.Visibility();
    // Follow at most a short chain; a loop of FadeWith references must not hang drawing.
    const MeshRenderer* other = FadeWith.Get();
    // An own factor of 0.5 linked to one of 0.5 gives 0.25. The test against this stops a chain
    // that returns here; the depth limit ends loops among the others.
    for (int depth = 0; other && other != this && depth < 4; ++depth) {
        v *= other->Material.Visibility();
        other = other->FadeWith.Get();
    }
    return v;
}

bool MeshRenderer::IsVisible() const {
    if (!IsActiveAndEnabled()) return false;
    // Only the direct link's enabled state counts; renderers further along contribute just their
    // visibility factor.
    if (const MeshRenderer* other = FadeWith.Get(); other && other != this && !other->IsActiveAndEnabled()) return false;
    return DrawnVisibility() > 0.0f;
}

void MeshRenderer::VisitFields(FieldVisitor& v) {
    v("Mesh", Mesh);
    v("Size", Size);
    v("Center", Center);
    v("Segments", Segments);
    v("InnerRatio", InnerRatio);
    v("Material", Material);
    v("FadeWith", FadeWith);
}

void MeshRenderer::OnEnable() {
    if (auto* renderer = GetRuntime().GetSystem<Renderer>()) renderer->Register(*this);
}

void MeshRenderer::OnDisable() {
    if (auto* renderer = GetRuntime().GetSystem<Renderer>()) renderer->Unregister(*this);
}

THICKET_COMPONENT(MeshRenderer)

}  // namespace Engine
