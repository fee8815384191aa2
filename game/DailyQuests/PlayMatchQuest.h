#pragma once
#include "DailyQuests/DailyQuest.h"
#include "Room/RoomMode.h"
#include "engine/core/Ref.h"

namespace Development::DailyQuests {

// Counts the matches the player plays in its mode (Any: every mode): one per match, when it
// ends or is left, whichever comes first for that room.
class PlayMatchQuest final : public DailyQuest {
public:
    Development::Room::RoomMode RoomMode = Development::Room::RoomMode::Any;

    PlayMatchQuest() : DailyQuest(DailyQuestType::PlayMatches) {}
    PlayMatchQuest(std::string name, std::string description, float targetValue, Development::Room::RoomMode roomMode,
                   QuestTimeType timeType)
        : DailyQuest(DailyQuestType::PlayMatches, std::move(name), std::move(description), targetValue, timeType),
          RoomMode(roomMode) {}
    ~PlayMatchQuest() override;

    void Start(Engine::Runtime& runtime) override;
    std::string_view TypeName() const override { return "PlayMatchQuest"; }
    void WriteExtraFields(Engine::XmlElementWriter& element) const override;
    void ReadExtraFields(const Engine::XmlElementReader& element) override;

private:
    void OnMatchFinished(Room::Room* room, Character::Character* winner);
    void OnMatchLeft(Room::Room* room);
    void CountMatch(Room::Room* room);

    // The last room counted; a weak handle, so a later room never passes for it.
    Engine::Ref<Room::Room> countedRoom;
};

}  // namespace Development::DailyQuests
