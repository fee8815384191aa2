/*
 * Turns a projectile's contact with an object tagged "Player" into a damage-over-time effect on
 * it, either a new one or the one already there from the same owner.
 */
#include "Weapons/PeriodicalDamageBody.h"

#include "Weapons/DamageTaker.h"
#include "Weapons/PeriodicDamage.h"
#include "engine/physics/Collision.h"

namespace Development::Weapons {

void PeriodicalDamageBody::OnCollisionEnter(const Engine::Collision& collision) {
    if (collision.sceneObject && collision.sceneObject->CompareTag("Player")) AddPeriodicDamage(*collision.sceneObject);
}

PeriodicDamage* PeriodicalDamageBody::AddPeriodicDamage(Engine::SceneObject& target) {
    if (!FindDamageTaker(target)) return nullptr;
    PeriodicDamage* effect = nullptr;
    for (size_t i = 0; i < target.ComponentCount() && !effect; ++i) {
        auto* candidate = dynamic_cast<PeriodicDamage*>(target.ComponentAt(i));
        // Matching by owner lets effects of different owners run side by side on one target.
        if (candidate && !candidate->IsDestroyed() && candidate->GetOwner() == owner.Get()) effect = candidate;
    }
    if (!effect) {
        effect = target.AddComponent<PeriodicDamage>();
        effect->Delay = Delay;
        effect->Duration = Duration;
        effect->BaseDamage = BaseDamage;
        effect->SetDamageType(damageType);
        effect->SetOwner(owner.Get());
    }
    // Comes after the values are copied: UpdateEffect reads Duration, and a new effect still at 0
    // would not run.
    effect->UpdateEffect();
    return effect;
}

THICKET_COMPONENT(PeriodicalDamageBody)

}  // namespace Development::Weapons
