#pragma once
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/GroundProjector.h"
#include "engine/render/MeshRenderer.h"

namespace Testing {

// The small scene the window tests draw: a lit capsule standing on the ground, a half
// transparent box beside it and a ring projected on the ground in front of them, under a camera
// looking down at them. Overlays (the user interface) are drawn over it by whoever adds them
// to the window.
struct ShowcaseScene {
    static constexpr Engine::Vector3 CapsuleCentre{-1.6f, 1.0f, 0.4f};
    static constexpr float CapsuleRadius = 0.45f;
    static constexpr Engine::Vector3 BoxCentre{1.6f, 0.6f, 0.2f};
    static constexpr Engine::Vector3 RingCentre{0.0f, 0.0f, -1.6f};
    static constexpr float RingRadius = 1.1f;
    static constexpr float RingBand = 0.2f;
    static constexpr Engine::Color Ground{0.47f, 0.64f, 0.38f, 1};
    static constexpr Engine::Color CapsuleColor{0.95f, 0.52f, 0.16f, 1};
    static constexpr Engine::Color BoxColor{0.22f, 0.46f, 0.95f, 1};
    static constexpr Engine::Color RingColor{1.0f, 0.86f, 0.22f, 0.95f};
    static constexpr Engine::Color Sky{0.55f, 0.74f, 0.86f, 1};

    Engine::Camera* camera = nullptr;
    Engine::MeshRenderer* capsule = nullptr;
    Engine::MeshRenderer* box = nullptr;
    Engine::GroundProjector* ring = nullptr;

    void Build(Engine::Runtime& runtime);
};

}  // namespace Testing
