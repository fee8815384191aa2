#pragma once
#include "engine/core/SceneObject.h"

namespace Engine {
class CharacterController;
}

namespace Development::Character {

// Knockback: pushes decay by 5 per second of their strength and move the body while above 0.2.
class ImpactReceiver : public Engine::Component {
public:
    float mass = 3;
    Engine::Vector3 impact;

    // A push never points downward: a downward direction is turned upward.
    void AddImpact(Engine::Vector3 direction, float force);

    void Start() override;
    void Update() override;

private:
    Engine::Ref<Engine::CharacterController> body;
};

}  // namespace Development::Character
