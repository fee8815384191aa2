#pragma once
#include <variant>

#include "Bots/AttackState.h"
#include "Bots/EasyAttackState.h"
#include "Bots/EasyMovingState.h"
#include "Bots/FindHealState.h"
#include "Bots/FindScoreGemState.h"
#include "Bots/MiddleMovingState.h"

namespace Development::Bots {

// Room for one state machine's current state. States renew themselves every frame, so the
// state lives in place here instead of on the heap: replacing it destroys the old object (which
// drops its subscriptions) before the fresh one is built in the same storage.
class BotStateSlot {
public:
    BotState* Get();
    const BotState* Get() const;
    BotStateKind Kind() const;
    template <class T>
    T* As() {
        return std::get_if<T>(&state);
    }
    template <class T>
    const T* As() const {
        return std::get_if<T>(&state);
    }
    // The old state is gone before the new one exists. None empties the slot.
    BotState* Replace(BotStateKind kind);

private:
    template <class T>
    T& Renew();

    std::variant<std::monostate, AttackState, EasyAttackState, MiddleMovingState, FindHealState, FindScoreGemState,
                 EasyMovingState>
        state;
};

}  // namespace Development::Bots
