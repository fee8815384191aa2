#include "DailyQuests/ReachLevelQuest.h"

#include "Events/EventManager.h"

namespace Development::DailyQuests {

using Events::EventManager;

ReachLevelQuest::~ReachLevelQuest() { EventManager::OnPlayerLevelChanged.RemoveListener({this, &ReachLevelQuest::OnLevelChanged}); }

void ReachLevelQuest::Start(Engine::Runtime&) {
    EventManager::OnPlayerLevelChanged.RemoveListener({this, &ReachLevelQuest::OnLevelChanged});
    EventManager::OnPlayerLevelChanged.AddListener({this, &ReachLevelQuest::OnLevelChanged});
}

// The raise for level 1 when a score is made comes before the character is marked as the
// player's, so it counts nothing.
void ReachLevelQuest::OnLevelChanged(Engine::SceneObject* character, int) {
    if (PlayerOn(character)) IncreaseCurrentValue(1);
}

}  // namespace Development::DailyQuests
