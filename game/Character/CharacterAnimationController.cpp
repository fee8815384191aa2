/*
 * Translates movement, shots, spawns and weapon changes into animator parameters and override
 * sets. The spawn and weapon events are shared by all characters, so their handlers compare the
 * sender with the character found in Awake. Movement and shot animations are instead triggered by
 * direct calls. Without an animator, these methods do nothing.
 */
#include "Character/CharacterAnimationController.h"

#include "Character/Character.h"
#include "Events/EventManager.h"
#include "Weapons/Weapon.h"
#include "engine/render/Animator.h"

namespace Development::Character {

// Hashed once here so that calls made during play need not hash the name again; the text passed
// beside each id must stay the same as the string hashed here.
const int CharacterAnimationController::Move = Engine::Animator::StringToHash("Move");
const int CharacterAnimationController::Shot = Engine::Animator::StringToHash("Shot");
const int CharacterAnimationController::Aim = Engine::Animator::StringToHash("Aim");
const int CharacterAnimationController::Vertical = Engine::Animator::StringToHash("Vertical");
const int CharacterAnimationController::GreepFire = Engine::Animator::StringToHash("GreepFire");

void CharacterAnimationController::Awake() {
    animator = Engine::Ref<Engine::Animator>(Host().GetComponentInChildren<Engine::Animator>(true));
    character = Engine::Ref<Character>(GetComponent<Character>());
    Events::EventManager::OnPlayerSpawned.AddListener({this, &CharacterAnimationController::OnCharacterSpawned});
    Events::EventManager::OnWeaponSet.AddListener({this, &CharacterAnimationController::SetAnimatorControllerForWeapon});
}

void CharacterAnimationController::OnDestroy() {
    Events::EventManager::OnPlayerSpawned.RemoveListener({this, &CharacterAnimationController::OnCharacterSpawned});
    // Both listeners hold this object's address and have to be removed before it is destroyed.
    Events::EventManager::OnWeaponSet.RemoveListener({this, &CharacterAnimationController::SetAnimatorControllerForWeapon});
}

void CharacterAnimationController::OnEnable() {
    if (animator) animator->SetBool(GreepFire, true, "GreepFire");
}

void CharacterAnimationController::OnCharacterSpawned(Character* spawned) {
    if (!animator || spawned != character.Get()) return;
    // Clears movement left over from before the death, so the character does not respawn in a
    // running pose.
    animator->SetFloat(Move, 0.0f, "Move");
    animator->SetFloat(Vertical, 0.0f, "Vertical");
}

void CharacterAnimationController::SetAnimatorControllerForWeapon(Character* owner, Weapons::Weapon* weapon) {
    if (!animator || !weapon || owner != character.Get()) return;
    // The set is chosen by exact weapon name, so a renamed or new weapon falls through to the
    // machine gun set.
    if (weapon->Name == "Wesson")
        animator->SetOverrideSet(RevolverAC);
    else if (weapon->Name == "Quadzooka")
        animator->SetOverrideSet(RocketLauncherAC);
    else
        animator->SetOverrideSet(MachineGunAC);
}

void CharacterAnimationController::MovementAnim(bool, Engine::Vector3 direction) {
    if (!animator) return;
    // Movement is all or nothing: a slight push of (0.2, 0, 0.1) has a squared length of 0.05 and
    // still gives 1. The squared length is enough for a test against zero and needs no square
    // root.
    const float value = direction.SqrMagnitude() > 0.0f ? 1.0f : 0.0f;
    animator->SetFloat(Move, value, "Move");
    animator->SetFloat(Vertical, value, "Vertical");
}

void CharacterAnimationController::ShootAnim() {
    if (animator) animator->SetTrigger(Shot, "Shot");
}

THICKET_COMPONENT(CharacterAnimationController)

}  // namespace Development::Character
