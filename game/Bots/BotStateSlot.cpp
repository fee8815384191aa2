#include "Bots/BotStateSlot.h"

namespace Development::Bots {

BotState* BotStateSlot::Get() {
    return std::visit(
        [](auto& s) -> BotState* {
            if constexpr (std::is_same_v<std::decay_t<decltype(s)>, std::monostate>)
                return nullptr;
            else
                return &s;
        },
        state);
}

const BotState* BotStateSlot::Get() const { return const_cast<BotStateSlot*>(this)->Get(); }

BotStateKind BotStateSlot::Kind() const {
    // The alternatives are listed in the order of the kinds.
    return static_cast<BotStateKind>(state.index());
}

template <class T>
T& BotStateSlot::Renew() {
    T& old = std::get<T>(state);
    const bool listening = old.Subscribed();
    old.LeaveListener();
    // The old one is destroyed first, then the fresh one is built in the variant's own storage,
    // at the address the listener names.
    T& fresh = state.emplace<T>();
    if (listening) fresh.InheritListener();
    return fresh;
}

BotState* BotStateSlot::Replace(BotStateKind kind) {
    // A gem seeker that renews itself keeps its place in the gem event's listeners.
    if (kind == BotStateKind::FindScoreGemState && Kind() == kind) return &Renew<FindScoreGemState>();
    state.emplace<std::monostate>();
    switch (kind) {
        case BotStateKind::None: return nullptr;
        case BotStateKind::AttackState: return &state.emplace<AttackState>();
        case BotStateKind::EasyAttackState: return &state.emplace<EasyAttackState>();
        case BotStateKind::MiddleMovingState: return &state.emplace<MiddleMovingState>();
        case BotStateKind::FindHealState: return &state.emplace<FindHealState>();
        case BotStateKind::FindScoreGemState: return &state.emplace<FindScoreGemState>();
        case BotStateKind::EasyMovingState: return &state.emplace<EasyMovingState>();
    }
    return nullptr;
}

}  // namespace Development::Bots
