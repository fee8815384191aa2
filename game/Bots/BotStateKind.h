#pragma once

namespace Development::Bots {

// What a bot state's Update asks for: stay (None), or a fresh object of that state, which the
// controller constructs in place of the current one and enters at once. Asking for the state's
// own kind renews it: the new object starts with empty fields.
enum class BotStateKind : int {
    None = 0,
    AttackState,
    EasyAttackState,
    MiddleMovingState,
    FindHealState,
    FindScoreGemState,
    EasyMovingState,
};

}  // namespace Development::Bots
