/*
 * Turns gem pickup events into quest progress, one step per gem, ignoring pickups by characters
 * other than the player's.
 */
#include "DailyQuests/CollectGemsQuest.h"

#include "Character/Score.h"
#include "Events/EventManager.h"

namespace Development::DailyQuests {

using Events::EventManager;

CollectGemsQuest::~CollectGemsQuest() { EventManager::ScoreGemPickedUp.RemoveListener({this, &CollectGemsQuest::OnGemPickedUp}); }

void CollectGemsQuest::Start(Engine::Runtime&) {
    // Removing first keeps a single listener when Start runs again; otherwise one gem would count
    // twice.
    EventManager::ScoreGemPickedUp.RemoveListener({this, &CollectGemsQuest::OnGemPickedUp});
    EventManager::ScoreGemPickedUp.AddListener({this, &CollectGemsQuest::OnGemPickedUp});
}

void CollectGemsQuest::OnGemPickedUp(Pickups::ScoreGemPickup*, Character::Score* collector) {
    if (collector && PlayerOn(&collector->Host())) IncreaseCurrentValue(1);
}

}  // namespace Development::DailyQuests
