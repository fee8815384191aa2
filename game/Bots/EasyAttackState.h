/*
 * An attack state whose update does no work and returns None, so it never asks for a different
 * state.
 */
#pragma once
#include "Bots/BotState.h"

namespace Development::Bots {

// Easy bots never shoot.
class EasyAttackState : public BotState {
public:
    static constexpr const char* Name = "Development::Bots::EasyAttackState";

    BotStateKind Update() override { return BotStateKind::None; }
    const char* TypeName() const override { return Name; }
};

}  // namespace Development::Bots
