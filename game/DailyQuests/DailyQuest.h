#pragma once
#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "DailyQuests/IDeserializationCallback.h"
#include "engine/core/DateTime.h"

namespace Engine {
class Runtime;
class SceneObject;
class XmlElementReader;
class XmlElementWriter;
}  // namespace Engine
namespace Development::Room {
class Room;
}
namespace Development::Character {
class Character;
}

namespace Development::DailyQuests {

enum class DailyQuestType : int {
    RunDistance = 0,
    MakeFrags = 1,
    ShotsAmount = 2,
    CollectGems = 3,
    CollectCoins = 4,
    ReachLevel = 5,
    PlayMatches = 6,
};

// Generally: progress adds up over the day. Game: it must be made within one match.
enum class QuestTimeType : int {
    Generally = 0,
    Game = 1,
};

constexpr auto EnumNames(DailyQuestType) {
    return std::array{std::pair{DailyQuestType::RunDistance, "RunDistance"},
                      std::pair{DailyQuestType::MakeFrags, "MakeFrags"},
                      std::pair{DailyQuestType::ShotsAmount, "ShotsAmount"},
                      std::pair{DailyQuestType::CollectGems, "CollectGems"},
                      std::pair{DailyQuestType::CollectCoins, "CollectCoins"},
                      std::pair{DailyQuestType::ReachLevel, "ReachLevel"},
                      std::pair{DailyQuestType::PlayMatches, "PlayMatches"}};
}
constexpr auto EnumNames(QuestTimeType) {
    return std::array{std::pair{QuestTimeType::Generally, "Generally"}, std::pair{QuestTimeType::Game, "Game"}};
}

// A counter with a target that listens to match events for the player's character. A plain
// object owned by the quest manager (or by whoever made it): it subscribes to the event hub
// itself, so it can be neither copied nor moved, and its destructor removes every listener it
// added, so nothing can call a quest that is gone.
//
// Every quest puts a Game quest that is not complete back to its default value at the end of
// each match (OnMatchFinished and OnMatchLeft); Start adds the kind's own progress listeners.
class DailyQuest : public IDeserializationCallback {
public:
    ~DailyQuest() override;
    DailyQuest(const DailyQuest&) = delete;
    DailyQuest& operator=(const DailyQuest&) = delete;

    std::string Name;
    std::string Description;  // shown to the player
    float TargetValue = 0;
    DailyQuestType dailyQuestType = DailyQuestType::RunDistance;
    QuestTimeType questTimeType = QuestTimeType::Generally;
    float CurrentValue = 0;
    Engine::DateTime StartTime;  // the day the quest belongs to (local time)

    bool IsCompleted() const { return CurrentValue >= TargetValue; }
    // The value a Game quest returns to after a match.
    float GetDefaultValue() const { return DefaultValue; }

    // Adds progress up to the target; reaching it announces completion once.
    void IncreaseCurrentValue(float value);
    // A Game quest that is not complete goes back to its default value.
    void ResetProgressIfQuestNotCompleted();
    // Subscribes the kind's progress listeners; calling it again adds nothing twice.
    virtual void Start(Engine::Runtime& runtime) = 0;
    // After a reader filled the stored fields: resets like the end of a match and listens for
    // the ends of matches.
    void OnDeserialization(const XmlCallbackSerializer& sender) override;

    // The concrete class's name, which the stored form carries as xsi:type.
    virtual std::string_view TypeName() const = 0;
    // The stored fields a kind adds after the common ones, and reading them back (throws
    // Engine::DataError for a value that is not of the field's form).
    virtual void WriteExtraFields(Engine::XmlElementWriter&) const {}
    virtual void ReadExtraFields(const Engine::XmlElementReader&) {}

protected:
    // The empty quest a reader fills.
    explicit DailyQuest(DailyQuestType type, float defaultValue = 0);
    // A new quest: a Game quest starts at its default value, so its progress means the same
    // before and after its first match.
    DailyQuest(DailyQuestType type, std::string name, std::string description, float targetValue,
               QuestTimeType timeType, float defaultValue = 0);

    // The Character on `object`, when it is the player's.
    static Character::Character* PlayerOn(const Engine::SceneObject* object);

    float DefaultValue = 0;

private:
    void ListenForMatchEnds();
    void OnMatchFinishedReset(Room::Room* room, Character::Character* winner);
    void OnMatchLeftReset(Room::Room* room);

    bool listensForMatchEnds = false;
};

}  // namespace Development::DailyQuests
