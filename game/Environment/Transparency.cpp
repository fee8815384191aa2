#include "Environment/Transparency.h"

#include "engine/core/Runtime.h"
#include "engine/math/Mathf.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

namespace Development::Environment {

void Transparency::Awake() { renderer = Host().GetComponentInChildren<Engine::MeshRenderer>(true); }

void Transparency::OnEnable() {
    // A fade asked for by a component enabled before this one, in the same activation, is
    // dropped too: enabled means fully shown.
    if (fade) StopRoutine(fade);
    fade = {};
    SetCurrentTransparency(1.0f);
}

float Transparency::CurrentTransparency() const {
    if (!renderer) return 1.0f;
    return renderer->Material.GetFloat(Engine::Material::TransparencyProperty);
}

void Transparency::SetCurrentTransparency(float value) {
    if (renderer) renderer->Material.SetFloat(Engine::Material::TransparencyProperty, value);
}

void Transparency::SmoothChangeTransparency(float to, float time) {
    if (!renderer) return;
    // Whatever comes next, the running fade is over: left going, it would overwrite what is set now.
    if (fade) {
        StopRoutine(fade);
        fade = {};
    }
    // A fade of no time changes nothing more.
    if (time <= 0.0f) return;
    fade = StartRoutine(Fade(CurrentTransparency(), to, time));
}

// The blend factor divides by the remaining time, not the total: the target is reached halfway
// and held for the rest of the time.
Engine::Routine Transparency::Fade(float from, float to, float time) {
    float remaining = time;
    while (remaining > 0.0f) {
        const float t = Engine::Mathf::Clamp01((time - remaining) / remaining);
        SetCurrentTransparency(Engine::Mathf::LerpUnclamped(from, to, t));
        co_await Engine::NextFrame();
        remaining -= GetRuntime().GetTime().DeltaTime();
    }
    fade = {};
}

THICKET_COMPONENT(Transparency)

}  // namespace Development::Environment
