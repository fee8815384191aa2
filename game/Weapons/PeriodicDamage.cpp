/*
 * Runs a timed series of damage ticks on the character it sits on and shows a visual while time is
 * left. UpdateEffect fills the remaining time, Update spends it one Delay per tick, and StopEffect
 * clears it on enable, disable or the character's death.
 */
#include "Weapons/PeriodicDamage.h"

#include "Character/Character.h"
#include "Events/EventManager.h"
#include "engine/core/Runtime.h"

namespace Development::Weapons {

void PeriodicDamage::Awake() {
    target = GetComponent<Character::Character>();
    Events::EventManager::OnCharacterDead.AddListener({this, &PeriodicDamage::OnCharacterDead});
}

void PeriodicDamage::OnDestroy() {
    Events::EventManager::OnCharacterDead.RemoveListener({this, &PeriodicDamage::OnCharacterDead});
}

// tickTimer is left alone, so a repeated hit extends the effect without postponing the tick
// already due.
void PeriodicDamage::UpdateEffect() {
    remainingDuration = Duration;
    ShowLook(remainingDuration > 0);
}

void PeriodicDamage::StopEffect() {
    tickTimer = 0;
    remainingDuration = 0;
    ShowLook(false);
}

void PeriodicDamage::ShowLook(bool shown) {
    if (!look && shown) {
        const Engine::SceneObject* prefab = GetRuntime().Resources().LoadTemplate(LookResource);
        if (!prefab) return;
        Engine::SceneObject& clone = GetRuntime().Instantiate(*prefab, &Host());
        clone.SetLocalPosition(prefab->LocalPosition());
        look = Engine::Ref<Engine::SceneObject>(&clone);
    }
    if (look && look->ActiveSelf() != shown) look->SetActive(shown);
}

void PeriodicDamage::Update() {
    // A tick needs time left: a delay at or below 0 would otherwise tick every frame for ever.
    if (remainingDuration > 0 && tickTimer >= Delay) {
        // Time is spent per tick, not per frame: Duration 2.5 with Delay 1 leaves 1.5, 0.5, then
        // -0.5, which makes three ticks.
        remainingDuration = Delay > 0 ? remainingDuration - Delay : 0;
        tickTimer = 0;
        if (Character::Character* victim = target.Get(); victim && !victim->HasImmunity(damageType))
            victim->TakeDamage(this);  // may kill it, which stops the effect through OnCharacterDead
    }
    // Read again because the tick above may have used up the time.
    if (remainingDuration > 0)
        tickTimer += GetRuntime().GetTime().DeltaTime();
    else if (look && look->ActiveSelf())
        ShowLook(false);
}

void PeriodicDamage::OnCharacterDead(Character::Character* character, Interface::IDamageable*) {
    if (character && character == target.Get()) StopEffect();
}

THICKET_COMPONENT(PeriodicDamage)

}  // namespace Development::Weapons
