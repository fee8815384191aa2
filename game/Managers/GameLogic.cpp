/*
 * Subscribes to level changes and answers each with a fixed raise of maximum and current health.
 */
#include "Managers/GameLogic.h"

#include "Character/Character.h"
#include "Events/EventManager.h"

namespace Development::Managers {

void GameLogic::IncreaseHealthForLevel(Character::Character& character, int health) {
    // With 20, a character at 60 of 100 ends at 80 of 120; raising the maximum first keeps health
    // from passing it in between.
    character.SetMaxHealth(character.GetMaxHealth() + health);
    character.SetHealth(character.GetHealth() + health);
}

// Never unsubscribed; the hub skips it once the match scene is gone.
void GameLogic::Awake() {
    Events::EventManager::OnPlayerLevelChanged.AddListener({this, &GameLogic::OnPlayerLevelChanged});
}

void GameLogic::OnPlayerLevelChanged(Engine::SceneObject* object, int) {
    if (!object) return;
    if (auto* character = object->GetComponent<Character::Character>()) IncreaseHealthForLevel(*character, HealthForLevel);
}

THICKET_COMPONENT(GameLogic)

}  // namespace Development::Managers
