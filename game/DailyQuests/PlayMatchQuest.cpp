/*
 * Counts matches by listening to both the finish and the leave event, which lead to the same
 * CountMatch. The room counted last is remembered there, so a match that is finished and then left
 * adds 1, not 2.
 */
#include "DailyQuests/PlayMatchQuest.h"

#include "Events/EventManager.h"
#include "Room/Room.h"
#include "engine/platform/XmlElementReader.h"
#include "engine/platform/XmlElementWriter.h"

namespace Development::DailyQuests {

using Events::EventManager;

PlayMatchQuest::~PlayMatchQuest() {
    EventManager::OnMatchFinished.RemoveListener({this, &PlayMatchQuest::OnMatchFinished});
    EventManager::OnMatchLeft.RemoveListener({this, &PlayMatchQuest::OnMatchLeft});
}

void PlayMatchQuest::Start(Engine::Runtime&) {
    EventManager::OnMatchFinished.RemoveListener({this, &PlayMatchQuest::OnMatchFinished});
    EventManager::OnMatchLeft.RemoveListener({this, &PlayMatchQuest::OnMatchLeft});
    EventManager::OnMatchFinished.AddListener({this, &PlayMatchQuest::OnMatchFinished});
    EventManager::OnMatchLeft.AddListener({this, &PlayMatchQuest::OnMatchLeft});
}

// The mode is stored with the quest because a default-constructed one starts as Any and would
// count matches of every mode after a reload.
void PlayMatchQuest::WriteExtraFields(Engine::XmlElementWriter& element) const { element.AddEnum("RoomMode", RoomMode); }

void PlayMatchQuest::ReadExtraFields(const Engine::XmlElementReader& element) { element.ReadEnum("RoomMode", RoomMode); }

void PlayMatchQuest::OnMatchFinished(Room::Room* room, Character::Character*) { CountMatch(room); }
void PlayMatchQuest::OnMatchLeft(Room::Room* room) { CountMatch(room); }

void PlayMatchQuest::CountMatch(Room::Room* room) {
    // Leaving a finished match raises both events: the match counts once.
    if (!room || countedRoom.Get() == room) return;
    // Remembered before the mode is checked, so a room of another mode is also dealt with only
    // once.
    countedRoom = Engine::Ref<Room::Room>(room);
    if (RoomMode == Room::RoomMode::Any || room->RoomMode == RoomMode) IncreaseCurrentValue(1);
}

}  // namespace Development::DailyQuests
