/*
 * Schedules the kit's removal as soon as it is enabled, and heals the first Player-tagged
 * character that enters before then.
 */
#include "Pickups/AidKit.h"

#include "Character/Character.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"

namespace Development::Pickups {

void AidKit::OnEnable() {
    Engine::Runtime& runtime = GetRuntime();
    runtime.Destroy(Host(), runtime.GetRandom().Range(DestroyTimeFrom, DestroyTimeTo));
}

void AidKit::OnTriggerEnter(Engine::Collider& other) {
    Pickup::OnTriggerEnter(other);
    if (used || !other.Host().CompareTag("Player")) return;
    auto* character = other.Host().GetComponent<Character::Character>();
    // A tagged object without a Character leaves the kit unused, although the base call above has
    // already played the effect.
    if (!character) return;
    used = true;
    character->SetHealth(character->GetHealth() + HealthAmount);
    GetRuntime().Destroy(Host());
}

THICKET_COMPONENT(AidKit)

}  // namespace Development::Pickups
