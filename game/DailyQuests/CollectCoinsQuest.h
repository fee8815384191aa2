#pragma once
#include "DailyQuests/DailyQuest.h"

namespace Development::DailyQuests {

// A kind that can be stored and shown but has nothing to count yet: Start subscribes nothing.
class CollectCoinsQuest final : public DailyQuest {
public:
    CollectCoinsQuest() : DailyQuest(DailyQuestType::CollectCoins) {}
    CollectCoinsQuest(std::string name, std::string description, float targetValue, QuestTimeType timeType)
        : DailyQuest(DailyQuestType::CollectCoins, std::move(name), std::move(description), targetValue, timeType) {}

    void Start(Engine::Runtime&) override {}
    std::string_view TypeName() const override { return "CollectCoinsQuest"; }
};

}  // namespace Development::DailyQuests
