/*
 * Lists a light's fields for a visitor and keeps the light registered with the Renderer from
 * enable to disable.
 */
#include "engine/render/Light.h"

#include "engine/core/Runtime.h"
#include "engine/render/Renderer.h"

namespace Engine {

void Light::VisitFields(FieldVisitor& v) {
    v("Color", Color);
    v("Intensity", Intensity);
    v("AmbientSky", AmbientSky);
    v("AmbientGround", AmbientGround);
    v("AmbientIntensity", AmbientIntensity);
}

void Light::OnEnable() {
    // Without a Renderer system the light just goes unregistered.
    if (auto* renderer = GetRuntime().GetSystem<Renderer>()) renderer->Register(*this);
}

void Light::OnDisable() {
    if (auto* renderer = GetRuntime().GetSystem<Renderer>()) renderer->Unregister(*this);
}

THICKET_COMPONENT(Light)

}  // namespace Engine
