#pragma once
#include "Bots/GemSeeking.h"

namespace Development::Character {
class ShootController;
}

namespace Development::Bots {

// Middle and Hard bots with no enemy to fight go for the closest gem no other bot is heading
// for, or wander when there is none; they turn to fight as soon as the weapon can shoot and an
// enemy is in reach. Renews itself every frame; its gem listener lives exactly as long as the
// object is the bot's current moving state.
class FindScoreGemState : public GemSeeking {
public:
    static constexpr const char* Name = "Development::Bots::FindScoreGemState";

    void Enter(BotController& controller, Engine::SceneObject& bot) override;
    BotStateKind Update() override;
    const char* TypeName() const override { return Name; }

private:
    Engine::Ref<Character::ShootController> shootController;
};

}  // namespace Development::Bots
