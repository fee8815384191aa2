#include "Environment/DestroyableObject.h"

#include "engine/core/Runtime.h"
#include "engine/render/ClipPlayer.h"

namespace Development::Environment {

void DestroyableObject::Awake() { animation = Engine::Ref<Engine::ClipPlayer>(Host().GetComponent<Engine::ClipPlayer>()); }

void DestroyableObject::ApplyDamage(int damage) {
    if (animation) {
        animation->Speed = AnimationSpeed;
        animation->Play();
    }
    Health -= damage;
    if (Health <= 0) Destroy();
}

void DestroyableObject::Destroy() {
    // A second lethal hit in the same frame must not leave a second heap of rubble.
    if (Host().IsDestroyed()) return;
    Engine::Runtime& runtime = GetRuntime();
    const Engine::Vector3 position = Host().Position();
    const Engine::Quaternion rotation = Host().Rotation();
    if (EffectsOnDestroy) {
        Engine::SceneObject& effect = runtime.Instantiate(*EffectsOnDestroy, position + EffectsOnDestroyOffset, rotation);
        effect.SetLocalScale(EffectsOnDestroyScale);
        runtime.Destroy(effect, EffectsDestroyTime);
    }
    if (ObjectAfterDestroy) runtime.Instantiate(*ObjectAfterDestroy, {position.x, 0.0f, position.z}, rotation);
    runtime.Destroy(Host());
}

THICKET_COMPONENT(DestroyableObject)

}  // namespace Development::Environment
