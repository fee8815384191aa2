#pragma once
#include <array>
#include <string>
#include <utility>

#include "engine/core/DateTime.h"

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

// A counter with a target that listens to match events for the player's character. Plain
// object, owned by the quest manager.
class DailyQuest {
public:
    virtual ~DailyQuest() = default;

    std::string Name;
    std::string Description;
    float TargetValue = 0;
    DailyQuestType dailyQuestType = DailyQuestType::RunDistance;
    QuestTimeType questTimeType = QuestTimeType::Generally;
    float CurrentValue = 0;
    Engine::DateTime StartTime;

    bool IsCompleted() const { return CurrentValue >= TargetValue; }

    // Adds progress up to the target; reaching it announces completion once.
    void IncreaseCurrentValue(float value);

protected:
    float DefaultValue = 0;
};

}  // namespace Development::DailyQuests
