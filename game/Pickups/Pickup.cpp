/*
 * Turns the object's collider into a trigger and plays a short-lived effect when a Player-tagged
 * collider enters. Awake finds the collider that Start switches, so a derived class overriding
 * Awake has to call this one.
 */
#include "Pickups/Pickup.h"

#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"

namespace Development::Pickups {

void Pickup::Awake() { collider = Engine::Ref<Engine::Collider>(GetComponent<Engine::Collider>()); }

void Pickup::Start() {
    if (collider) collider->SetIsTrigger(true);
}

void Pickup::OnTriggerEnter(Engine::Collider& other) {
    if (other.Host().CompareTag("Player")) PlayEffect();
}

void Pickup::PlayEffect() {
    if (!EffectPrefab) return;
    Engine::Runtime& runtime = GetRuntime();
    Engine::SceneObject& effect =
        runtime.Instantiate(*EffectPrefab, Host().Position() + EffectOffset, EffectPrefab->Rotation());
    effect.SetLocalScale(EffectScale);
    runtime.Destroy(effect, EffectSeconds);
}

}  // namespace Development::Pickups
