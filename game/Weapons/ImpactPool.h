#pragma once
#include <vector>

#include "engine/core/SceneObject.h"

namespace Development::Weapons {

// A pool of impact effects (any object: the effect needs no component of its own), kept on the
// pool's parent object in the scene that made it, so the pool and its effects go with that scene.
// Projectiles hold it by a handle that reads empty once it is gone.
class ImpactPool : public Engine::Component {
public:
    // Makes `count` inactive copies of `prefab` under this object.
    void Fill(const Engine::SceneObject& prefab, int count);
    // The first free effect, placed and switched on; none when all are in use.
    Engine::SceneObject* Take(Engine::Vector3 position, Engine::Quaternion rotation);

    void OnDestroy() override;

private:
    std::vector<Engine::Ref<Engine::SceneObject>> effects;
};

}  // namespace Development::Weapons
