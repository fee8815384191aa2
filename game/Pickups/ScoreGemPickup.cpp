/*
 * Adds its score to a Player-tagged object that has a Score component, then hides and waits to
 * return. SetAvailable changes IsActive, the renderer and the collider together, while the object
 * itself is kept to run the wait.
 */
#include "Pickups/ScoreGemPickup.h"

#include "Character/Score.h"
#include "Events/EventManager.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"

namespace Development::Pickups {

void ScoreGemPickup::Awake() {
    // Fills the collider reference; without it SetAvailable would skip the collider.
    Pickup::Awake();
    auto* own = GetComponent<Engine::MeshRenderer>();
    renderer = Engine::Ref<Engine::MeshRenderer>(own ? own : Host().GetComponentInChildren<Engine::MeshRenderer>(true));
    IsActive = true;
}

void ScoreGemPickup::OnTriggerEnter(Engine::Collider& other) {
    Pickup::OnTriggerEnter(other);
    // Two collectors in the same physics step: the gem is already gone for the second.
    if (!IsActive || !other.Host().CompareTag("Player")) return;
    auto* collector = other.Host().GetComponent<Character::Score>();
    if (!collector) return;
    collector->AddScore(Score);
    Events::EventManager::ScoreGemPickedUp.Invoke(this, collector);
    SetAvailable(false);
    StartRoutine(RespawnAfterWait());
}

void ScoreGemPickup::SetAvailable(bool state) {
    IsActive = state;
    if (renderer) renderer->SetEnabled(state);
    if (collider) collider->SetEnabled(state);
}

Engine::Routine ScoreGemPickup::RespawnAfterWait() {
    // With 5 and 10 the wait is 5, 6, 7, 8 or 9 seconds, drawn anew after each pick-up.
    const int seconds = GetRuntime().GetRandom().Range(RespawnTimeFrom, RespawnTimeTo);
    co_await Engine::WaitForSeconds(static_cast<float>(seconds));
    // The gem can be collected again before listeners hear of its return.
    SetAvailable(true);
    Events::EventManager::ScoreGemSpawned.Invoke(this);
}

THICKET_COMPONENT(ScoreGemPickup)

}  // namespace Development::Pickups
