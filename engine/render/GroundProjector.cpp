/*
 * Derives a projector's ground extents from its raw fields, registers it with the Renderer on
 * enable and unregisters it on disable.
 */
#include "engine/render/GroundProjector.h"

#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/render/Renderer.h"

namespace Engine {

namespace {
// NaN fails the comparison and infinity fails isfinite, so both become 0, as a negative does.
float NonNegative(float v) { return v > 0.0f && std::isfinite(v) ? v : 0.0f; }
}  // namespace

float GroundProjector::HalfLength() const { return NonNegative(Size); }
// Each factor is clamped before multiplying, so two negatives give 0, not a positive width; 2 and
// 0.5 give 1.
float GroundProjector::HalfWidth() const { return NonNegative(Size) * NonNegative(AspectRatio); }
float GroundProjector::DrawnRadius() const { return NonNegative(Size) * NonNegative(ShapeRadius); }

void GroundProjector::VisitFields(FieldVisitor& v) {
    v("Shape", Shape);
    v("Size", Size);
    v("AspectRatio", AspectRatio);
    v("ShapeRadius", ShapeRadius);
    v("BandWidth", BandWidth);
    v("FanStart", FanStart);
    v("GroundHeight", GroundHeight);
    v("Material", Material);
}

void GroundProjector::OnEnable() {
    if (auto* renderer = GetRuntime().GetSystem<Renderer>()) renderer->Register(*this);
}

void GroundProjector::OnDisable() {
    if (auto* renderer = GetRuntime().GetSystem<Renderer>()) renderer->Unregister(*this);
}

THICKET_COMPONENT(GroundProjector)

}  // namespace Engine
