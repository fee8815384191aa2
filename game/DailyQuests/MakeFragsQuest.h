#pragma once
#include "DailyQuests/DailyQuest.h"

namespace Development::Interface {
class IDamageable;
}

namespace Development::DailyQuests {

// Counts the kills credited to the player's character (the owner of the damage source).
class MakeFragsQuest final : public DailyQuest {
public:
    MakeFragsQuest() : DailyQuest(DailyQuestType::MakeFrags) {}
    MakeFragsQuest(std::string name, std::string description, float targetValue, QuestTimeType timeType)
        : DailyQuest(DailyQuestType::MakeFrags, std::move(name), std::move(description), targetValue, timeType) {}
    ~MakeFragsQuest() override;

    void Start(Engine::Runtime& runtime) override;
    std::string_view TypeName() const override { return "MakeFragsQuest"; }

private:
    void OnCharacterDead(Character::Character* dead, Interface::IDamageable* source);
};

}  // namespace Development::DailyQuests
