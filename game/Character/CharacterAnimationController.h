#pragma once
#include <string>

#include "engine/core/SceneObject.h"

namespace Engine {
class Animator;
}
namespace Development::Weapons {
class Weapon;
}

namespace Development::Character {

class Character;

// Drives the character's animation parameters and picks the animation set of its weapon.
class CharacterAnimationController : public Engine::Component {
public:
    static const int Move;
    static const int Shot;
    static const int Aim;
    static const int Vertical;
    static const int GreepFire;

    // Animation sets per weapon family.
    std::string RevolverAC = "Revolver";
    std::string MachineGunAC = "MachineGun";
    std::string RocketLauncherAC = "RocketLauncher";

    // Walking on for a non-zero direction, off for zero; `isAiming` is not used.
    void MovementAnim(bool isAiming, Engine::Vector3 direction);
    void ShootAnim();
    Engine::Animator* AnimatorController() const { return animator.Get(); }
    // The animation set of `weapon` when `character` is this controller's.
    void SetAnimatorControllerForWeapon(Character* character, Weapons::Weapon* weapon);

    void VisitFields(Engine::FieldVisitor& v) override {
        v("RevolverAC", RevolverAC);
        v("MachineGunAC", MachineGunAC);
        v("RocketLauncherAC", RocketLauncherAC);
    }
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    void OnCharacterSpawned(Character* character);

    Engine::Ref<Engine::Animator> animator;
    Engine::Ref<Character> character;
};

}  // namespace Development::Character
