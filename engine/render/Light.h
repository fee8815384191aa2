#pragma once
#include "engine/core/Component.h"
#include "engine/math/Color.h"

namespace Engine {

// The directional light of a scene: it shines along its object's forward direction. The
// ambient term lights every surface softly from a sky colour above and a ground colour below,
// so shaded sides never go black. The renderer uses the first enabled light.
class Light : public Component {
public:
    static constexpr ::Engine::Color DefaultColor{1.0f, 0.96f, 0.88f, 1};
    static constexpr ::Engine::Color DefaultAmbientSky{0.55f, 0.62f, 0.72f, 1};
    static constexpr ::Engine::Color DefaultAmbientGround{0.32f, 0.30f, 0.27f, 1};

    ::Engine::Color Color = DefaultColor;
    float Intensity = 1.0f;
    ::Engine::Color AmbientSky = DefaultAmbientSky;
    ::Engine::Color AmbientGround = DefaultAmbientGround;
    float AmbientIntensity = 1.0f;

    void VisitFields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class Renderer;
    int registryIndex = -1;
};

}  // namespace Engine
