/*
 * Adds up the distance between the player's positions in successive updates. A spawn event
 * supplies the character to follow and clears the last position, and the update callback does the
 * measuring.
 */
#include "DailyQuests/RunDistanceQuest.h"

#include "Character/Character.h"
#include "DailyQuests/UpdateCaller.h"
#include "Events/EventManager.h"

namespace Development::DailyQuests {

using Events::EventManager;

RunDistanceQuest::~RunDistanceQuest() {
    EventManager::OnPlayerSpawned.RemoveListener({this, &RunDistanceQuest::OnPlayerSpawned});
    UpdateCaller::RemoveUpdateCallback({this, &RunDistanceQuest::OnUpdate});
}

void RunDistanceQuest::Start(Engine::Runtime& runtime) {
    EventManager::OnPlayerSpawned.RemoveListener({this, &RunDistanceQuest::OnPlayerSpawned});
    EventManager::OnPlayerSpawned.AddListener({this, &RunDistanceQuest::OnPlayerSpawned});
    UpdateCaller::RemoveUpdateCallback({this, &RunDistanceQuest::OnUpdate});
    UpdateCaller::AddUpdateCallback(runtime, {this, &RunDistanceQuest::OnUpdate});
}

void RunDistanceQuest::OnPlayerSpawned(Character::Character* spawned) {
    if (!spawned || !spawned->IsPlayer) return;
    // Without this reset, the jump from the place of death to the spawn point would count as
    // running.
    lastPos = Engine::Vector3{};
    character = Engine::Ref<Character::Character>(spawned);
}

void RunDistanceQuest::OnUpdate() {
    const Character::Character* c = character.Get();
    if (!c) return;
    const Engine::Vector3 position = c->Host().Position();
    // The first update after a spawn measures from the position to itself and adds 0. A later step
    // from (1, 0, 0) to (4, 0, 4) adds 5.
    if (lastPos == Engine::Vector3{}) lastPos = position;
    const float moved = Engine::Vector3::Distance(lastPos, position);
    lastPos = position;
    if (moved > 0.0f) IncreaseCurrentValue(moved);
}

}  // namespace Development::DailyQuests
