/*
 * Sums pushes into one velocity, then each frame moves the body by it and shrinks it toward zero.
 */
#include "Character/ImpactReceiver.h"

#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/physics/CharacterController.h"

namespace Development::Character {

void ImpactReceiver::Start() { body = Engine::Ref<Engine::CharacterController>(GetComponent<Engine::CharacterController>()); }

void ImpactReceiver::AddImpact(Engine::Vector3 direction, float force) {
    direction.Normalize();
    if (direction.y < 0.0f) direction.y = -direction.y;
    // With mass 3, a force of 30 adds a speed of 10.
    impact += direction * force / mass;
}

void ImpactReceiver::Update() {
    const float dt = GetRuntime().GetTime().DeltaTime();
    if (impact.Magnitude() > 0.2f && body) body->Move(impact * dt);
    // Decays even below the 0.2 threshold; a 0.02 s frame keeps 90% of the impact.
    impact = Engine::Vector3::Lerp(impact, Engine::Vector3::Zero(), 5.0f * dt);
}

THICKET_COMPONENT(ImpactReceiver)

}  // namespace Development::Character
