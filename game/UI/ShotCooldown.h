#pragma once
#include "engine/core/SceneObject.h"

namespace Engine {
class Image;
}
namespace Development::Character {
class ShootController;
}
namespace Development::Weapons {
class Weapon;
}

namespace Development::UI {

// The cover over the fire control that shows the reload: its fill is the part of the reload
// still to run, and it catches presses exactly while the weapon cannot shoot.
class ShotCooldown : public Engine::Component {
public:
    // CurrentReloadTime / ReloadTime when both are positive, clamped to 0..1; else 0, so a
    // reload time driven to 0 or below never covers a button that fires.
    static float CoverFill(const Weapons::Weapon& weapon);

    void Start() override;
    void Update() override;

private:
    Engine::Ref<Engine::Image> image;
    Engine::Ref<Character::ShootController> shootController;
};

}  // namespace Development::UI
