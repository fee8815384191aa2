/*
 * Implements the progress counter shared by the daily quests. Both constructors subscribe to the
 * two match-end events, whose handlers put an unfinished Game quest back to its default. Progress
 * stops at the target, and the step that reaches it announces completion.
 */
#include "DailyQuests/DailyQuest.h"

#include <algorithm>

#include "Character/Character.h"
#include "Events/EventManager.h"
#include "engine/core/SceneObject.h"

namespace Development::DailyQuests {

using Events::EventManager;

DailyQuest::DailyQuest(DailyQuestType type, float defaultValue) : dailyQuestType(type), DefaultValue(defaultValue) {
    ListenForMatchEnds();
}

// With a default of 1, a Game quest starts at 1 and a Generally quest at 0. The choice reads the
// parameters, not the members, so it does not depend on member order.
DailyQuest::DailyQuest(DailyQuestType type, std::string name, std::string description, float targetValue,
                       QuestTimeType timeType, float defaultValue)
    : Name(std::move(name)), Description(std::move(description)), TargetValue(targetValue), dailyQuestType(type),
      questTimeType(timeType), CurrentValue(timeType == QuestTimeType::Game ? defaultValue : 0.0f),
      DefaultValue(defaultValue) {
    ListenForMatchEnds();
}

DailyQuest::~DailyQuest() {
    EventManager::OnMatchFinished.RemoveListener({this, &DailyQuest::OnMatchFinishedReset});
    EventManager::OnMatchLeft.RemoveListener({this, &DailyQuest::OnMatchLeftReset});
}

// At 9.5 of 10, adding 1 stores 10 and announces completion. Later calls return at the first
// check, so the event is not repeated.
void DailyQuest::IncreaseCurrentValue(float value) {
    if (IsCompleted()) return;
    CurrentValue = std::min(CurrentValue + value, TargetValue);
    if (CurrentValue >= TargetValue) EventManager::OnDailyQuestCompleted.Invoke(this);
}

void DailyQuest::ResetProgressIfQuestNotCompleted() {
    // Never past the target: a stored target below the default (a level quest of 0.3) must not
    // come back with more progress than it asks for.
    if (questTimeType == QuestTimeType::Game && !IsCompleted()) CurrentValue = std::min(DefaultValue, TargetValue);
}

// Runs after the fields are filled, since the reset needs the stored type, target and progress. A
// Game quest stored at 3 of 10 with default 0 restarts at 0, while one stored at 10 stays
// complete.
void DailyQuest::OnDeserialization(const XmlCallbackSerializer&) {
    ResetProgressIfQuestNotCompleted();
    ListenForMatchEnds();
}

Character::Character* DailyQuest::PlayerOn(const Engine::SceneObject* object) {
    if (!object) return nullptr;
    auto* character = object->GetComponent<Character::Character>();
    return character && character->IsPlayer ? character : nullptr;
}

void DailyQuest::ListenForMatchEnds() {
    // Once: the reset is the same whether the quest was made or read back.
    if (listensForMatchEnds) return;
    // The constructor has already set this by the time a quest is read back, so the call from
    // OnDeserialization adds no second pair of listeners.
    listensForMatchEnds = true;
    EventManager::OnMatchFinished.AddListener({this, &DailyQuest::OnMatchFinishedReset});
    EventManager::OnMatchLeft.AddListener({this, &DailyQuest::OnMatchLeftReset});
}

// Repeating the reset is harmless: a second one gives the same value.
void DailyQuest::OnMatchFinishedReset(Room::Room*, Character::Character*) { ResetProgressIfQuestNotCompleted(); }
void DailyQuest::OnMatchLeftReset(Room::Room*) { ResetProgressIfQuestNotCompleted(); }

}  // namespace Development::DailyQuests
