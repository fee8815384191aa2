#pragma once
#include "engine/core/SceneObject.h"

namespace Engine {
class Collider;
}

namespace Development::Pickups {

// Something lying in the arena that a character picks up by touching it: its collider is made
// a trigger, and every "Player" collider that enters plays the pick-up effect.
class Pickup : public Engine::Component {
public:
    static constexpr float EffectSeconds = 2.5f;  // the effect clone's lifetime

    Engine::Ref<Engine::SceneObject> EffectPrefab;  // template; none: no effect
    Engine::Vector3 EffectOffset;                   // from the pickup's position, world axes
    Engine::Vector3 EffectScale = Engine::Vector3::One();

    // Clones the effect at the pickup (plus the offset) and removes it after 2.5 s.
    void PlayEffect();

    void VisitFields(Engine::FieldVisitor& v) override {
        v("EffectPrefab", EffectPrefab);
        v("EffectOffset", EffectOffset);
        v("EffectScale", EffectScale);
    }
    void Awake() override;
    void Start() override;
    void OnTriggerEnter(Engine::Collider& other) override;

protected:
    Engine::Ref<Engine::Collider> collider;
};

}  // namespace Development::Pickups
