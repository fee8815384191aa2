#pragma once
#include "Bots/BotState.h"

namespace Development::Character {
class ShootController;
}

namespace Development::Bots {

// The first moving state of Middle and Hard bots: runs for an aid kit when hurt (or facing a much
// stronger enemy at close range), chases the closest enemy within the search radius, and goes for
// gems when there is none. Renews itself every frame while it chases.
class MiddleMovingState : public BotState {
public:
    static constexpr const char* Name = "Development::Bots::MiddleMovingState";
    // Nearer than this an enemy counts as close: it is fought or fled from.
    static constexpr float CloseEnemyRadius = 5.0f;

    void Enter(BotController& controller, Engine::SceneObject& bot) override;
    BotStateKind Update() override;
    const char* TypeName() const override { return Name; }
    Character::Character* Target() const { return target.Get(); }

private:
    Engine::Ref<Character::Character> target;
    Engine::Ref<Character::ShootController> shootController;
};

}  // namespace Development::Bots
