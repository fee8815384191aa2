#pragma once
#include "Bots/GemSeeking.h"

namespace Development::Bots {

// The only moving state of Easy bots: they collect gems and never switch. The object lasts from
// frame to frame, so its gem stays selected (and left alone by other bots) until anyone picks
// it up.
class EasyMovingState : public GemSeeking {
public:
    static constexpr const char* Name = "Development::Bots::EasyMovingState";

    void Enter(BotController& controller, Engine::SceneObject& bot) override;
    BotStateKind Update() override;
    const char* TypeName() const override { return Name; }
};

}  // namespace Development::Bots
