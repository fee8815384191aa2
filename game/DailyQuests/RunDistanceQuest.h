#pragma once
#include "DailyQuests/DailyQuest.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

namespace Development::DailyQuests {

// Counts the distance the player's character walks, in world units, frame by frame through the
// update caller. A spawn or respawn takes the position afresh, so the jump to a spawn point is
// not counted; nothing is counted before the player's first spawn in this run.
class RunDistanceQuest final : public DailyQuest {
public:
    RunDistanceQuest() : DailyQuest(DailyQuestType::RunDistance) {}
    RunDistanceQuest(std::string name, std::string description, float targetValue, QuestTimeType timeType)
        : DailyQuest(DailyQuestType::RunDistance, std::move(name), std::move(description), targetValue, timeType) {}
    ~RunDistanceQuest() override;

    void Start(Engine::Runtime& runtime) override;
    std::string_view TypeName() const override { return "RunDistanceQuest"; }

private:
    void OnPlayerSpawned(Character::Character* spawned);
    void OnUpdate();

    Engine::Ref<Character::Character> character;
    // The position at the previous frame; zero means "take the next one afresh".
    Engine::Vector3 lastPos;
};

}  // namespace Development::DailyQuests
