#pragma once
#include "engine/core/SceneObject.h"

namespace Engine {
class ParticleBurst;
}

namespace Development::Weapons {

class Weapon;

// Plays its particle burst on every volley of the weapon above it.
class MuzzleFlash : public Engine::Component {
public:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void OnShoot(Weapon* weapon);

    Engine::Ref<Engine::ParticleBurst> particles;
    Engine::Ref<Weapon> weapon;
};

}  // namespace Development::Weapons
