#pragma once
#include "engine/core/SceneObject.h"

namespace Engine {
class MeshRenderer;
}

namespace Development::Environment {

// Fades an object through its material's visibility factor "_Transparency" (1 visible, 0 gone).
class Transparency : public Engine::Component {
public:
    // 1 without a renderer.
    float CurrentTransparency() const;
    // Ignored without a renderer.
    void SetCurrentTransparency(float value);
    // Replaces a running fade with one from the current value to `to` over `time` seconds.
    void SmoothChangeTransparency(float to, float time);

    void Awake() override;
    void OnEnable() override;

private:
    Engine::Routine Fade(float from, float to, float time);

    Engine::Ref<Engine::MeshRenderer> renderer;
    Engine::RoutineHandle fade;
};

}  // namespace Development::Environment
