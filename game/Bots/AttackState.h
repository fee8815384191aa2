#pragma once
#include "Bots/BotState.h"

namespace Development::Bots {

// Middle and Hard bots: pulls the trigger whenever an enemy is in reach and the weapon can
// shoot; the shooting controller aims on its own. Never switches.
class AttackState : public BotState {
public:
    static constexpr const char* Name = "Development::Bots::AttackState";

    BotStateKind Update() override;
    const char* TypeName() const override { return Name; }
    Character::Character* SelectedEnemy() const { return selectedEnemy.Get(); }

private:
    Engine::Ref<Character::Character> selectedEnemy;  // fired at this frame; none while the weapon cannot shoot
};

}  // namespace Development::Bots
