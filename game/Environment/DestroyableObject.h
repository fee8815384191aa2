#pragma once
#include "engine/core/SceneObject.h"

namespace Engine {
class ClipPlayer;
}

namespace Development::Environment {

// A prop that can be shot to pieces: each hit plays its own animation; when its health runs out
// it leaves an effect and, optionally, rubble.
class DestroyableObject : public Engine::Component {
public:
    int Health = 50;  // may go below 0
    Engine::Ref<Engine::SceneObject> ObjectAfterDestroy;  // rubble template, may be none
    Engine::Ref<Engine::SceneObject> EffectsOnDestroy;    // effect template
    Engine::Vector3 EffectsOnDestroyOffset;
    Engine::Vector3 EffectsOnDestroyScale = Engine::Vector3::One();
    float EffectsDestroyTime = 2;
    float AnimationSpeed = 1;

    void ApplyDamage(int damage);
    void Destroy();

    void VisitFields(Engine::FieldVisitor& v) override {
        v("Health", Health);
        v("ObjectAfterDestroy", ObjectAfterDestroy);
        v("EffectsOnDestroy", EffectsOnDestroy);
        v("EffectsOnDestroyOffset", EffectsOnDestroyOffset);
        v("EffectsOnDestroyScale", EffectsOnDestroyScale);
        v("EffectsDestroyTime", EffectsDestroyTime);
        v("AnimationSpeed", AnimationSpeed);
    }
    void Awake() override;

private:
    Engine::Ref<Engine::ClipPlayer> animation;
};

}  // namespace Development::Environment
