/*
 * Turns controller touches into knockback and delayed damage. Each touch pushes the character
 * away, then starts DoDamage unless that character's entry in struck is already pending; touches
 * at 0.00, 0.03 and 0.06 seconds give three pushes and one hit.
 */
#include "Weapons/CollisionStrike.h"

#include "Character/Character.h"
#include "Character/ImpactReceiver.h"
#include "engine/physics/ControllerColliderHit.h"

namespace Development::Weapons {

// The reference points into the vector, so a later call that adds an entry may invalidate it.
CollisionStrike::Struck& CollisionStrike::Entry(Character::Character& character) {
    for (Struck& s : struck)
        if (s.character.Get() == &character) return s;
    struck.push_back({Engine::Ref<Character::Character>(&character), false});
    return struck.back();
}

bool CollisionStrike::IsPending(const Character::Character& character) const {
    for (const Struck& s : struck)
        if (s.character.Get() == &character) return s.pending;
    return false;
}

void CollisionStrike::OnDisable() {
    // Switching off stops the waiting strikes; their marks must not outlive them.
    for (Struck& s : struck) s.pending = false;
}

void CollisionStrike::OnControllerColliderHit(const Engine::ControllerColliderHit& hit) {
    if (!hit.sceneObject) return;
    auto* character = hit.sceneObject->GetComponent<Character::Character>();
    if (!character) return;
    Struck& entry = Entry(*character);
    const Engine::Vector3 away = (character->Host().Position() - Host().Position()).Normalized();
    if (auto* receiver = character->Host().GetComponent<Character::ImpactReceiver>()) receiver->AddImpact(away, Force);
    if (entry.pending) return;
    entry.pending = true;
    StartRoutine(DoDamage(entry.character));
}

Engine::Routine CollisionStrike::DoDamage(Engine::Ref<Character::Character> character) {
    co_await Engine::WaitForSeconds(StrikeInterval);
    if (Character::Character* victim = character.Get()) {
        // Cleared before the damage, so a touch raised by TakeDamage can start the next strike.
        // The entry is looked up afresh because struck may have grown during the wait.
        Entry(*victim).pending = false;
        victim->TakeDamage(this);
    }
}

THICKET_COMPONENT(CollisionStrike)

}  // namespace Development::Weapons
