#pragma once
#include <vector>

#include "DailyQuests/DailyQuest.h"
#include "engine/core/Ref.h"

namespace Development::Weapons {
class Weapon;
}

namespace Development::DailyQuests {

// Counts the shots of every weapon put into the player's hands: it listens to each such
// weapon's OnShoot (raised once per shot) until the weapon or the quest is gone.
class ShotQuest final : public DailyQuest {
public:
    ShotQuest() : DailyQuest(DailyQuestType::ShotsAmount) {}
    ShotQuest(std::string name, std::string description, float targetValue, QuestTimeType timeType)
        : DailyQuest(DailyQuestType::ShotsAmount, std::move(name), std::move(description), targetValue, timeType) {}
    ~ShotQuest() override;

    void Start(Engine::Runtime& runtime) override;
    std::string_view TypeName() const override { return "ShotQuest"; }

private:
    void OnWeaponSet(Character::Character* character, Weapons::Weapon* weapon);
    void OnShoot(Weapons::Weapon* weapon);

    // The weapons this quest listens to (weak: a destroyed weapon drops out by itself).
    std::vector<Engine::Ref<Weapons::Weapon>> weapons;
};

}  // namespace Development::DailyQuests
