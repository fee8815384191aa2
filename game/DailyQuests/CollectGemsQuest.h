/*
 * Declares the daily quest that advances on score gem pickups, building on the shared counter and
 * match-end handling of DailyQuest.
 */
#pragma once
#include "DailyQuests/DailyQuest.h"

namespace Development::Pickups {
class ScoreGemPickup;
}
namespace Development::Character {
class Score;
}

namespace Development::DailyQuests {

// Counts the score gems the player's character picks up.
class CollectGemsQuest final : public DailyQuest {
public:
    // Leaves name, description and target at their defaults for a reader to fill in.
    CollectGemsQuest() : DailyQuest(DailyQuestType::CollectGems) {}
    CollectGemsQuest(std::string name, std::string description, float targetValue, QuestTimeType timeType)
        : DailyQuest(DailyQuestType::CollectGems, std::move(name), std::move(description), targetValue, timeType) {}
    // Must unsubscribe here, because the listener holds a pointer to this quest.
    ~CollectGemsQuest() override;

    void Start(Engine::Runtime& runtime) override;
    std::string_view TypeName() const override { return "CollectGemsQuest"; }

private:
    void OnGemPickedUp(Pickups::ScoreGemPickup* gem, Character::Score* collector);
};

}  // namespace Development::DailyQuests
