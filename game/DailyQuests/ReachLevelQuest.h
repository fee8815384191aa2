#pragma once
#include "DailyQuests/DailyQuest.h"

namespace Development::DailyQuests {

// Counts the player's level-ups within a match. As a Game quest it starts every match at 1, the
// level a character starts at, so its value is the player's in-match level and a target of N
// asks for level N within one match.
class ReachLevelQuest final : public DailyQuest {
public:
    ReachLevelQuest() : DailyQuest(DailyQuestType::ReachLevel, 1) {}
    ReachLevelQuest(std::string name, std::string description, float targetValue, QuestTimeType timeType)
        : DailyQuest(DailyQuestType::ReachLevel, std::move(name), std::move(description), targetValue, timeType, 1) {}
    ~ReachLevelQuest() override;

    void Start(Engine::Runtime& runtime) override;
    std::string_view TypeName() const override { return "ReachLevelQuest"; }

private:
    // The character's own object and its new level; each raise for the player counts one.
    void OnLevelChanged(Engine::SceneObject* character, int level);
};

}  // namespace Development::DailyQuests
