#include "Environment/DestroyableObject.h"

#include "engine/core/Runtime.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/physics/Collider.h"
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
    // The prop was an obstacle of the navigation mesh: its ground becomes walkable again once it
    // is gone at the end of this frame.
    if (auto* navigation = runtime.GetSystem<Engine::NavigationSystem>())
        for (const Engine::Collider* collider : Host().GetComponentsInChildren<Engine::Collider>())
            navigation->RequestRebuild(collider->Bounds());
    runtime.Destroy(Host());
}

THICKET_COMPONENT(DestroyableObject)

}  // namespace Development::Environment
