#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace Development::Events {

// A multicast event with a fixed argument list. Listeners run synchronously, in the order they
// were added. A listener bound to a component that has been destroyed is skipped (and dropped
// the next time the list changes). An invocation calls the list as it was when it began, so
// listeners may add and remove listeners, also of the event being raised, and may raise other
// events.
template <class... Args>
class Event {
public:
    // One listener: a target object and one of its methods, or a closure. Two bound callbacks
    // are the same listener when target and method are the same, so a freshly made callback
    // removes an earlier subscription; a closure is only the same as its own copies.
    class Callback {
    public:
        // `method` may belong to a base class B of the target's type T.
        template <class T, class B>
            requires std::is_base_of_v<B, T>
        Callback(T* target, void (B::*method)(Args...))
            : target(static_cast<B*>(target)), invoke(&CallMember<B>) {
            static_assert(sizeof(method) <= sizeof(MethodBytes), "member pointer too large");
            std::memcpy(methodBytes.data(), &method, sizeof(method));
            if constexpr (std::is_base_of_v<Engine::Object, T>) {
                liveness = Engine::Ref<Engine::Object>(static_cast<Engine::Object*>(target));
                tracksLiveness = true;
            }
        }
        template <class F>
            requires std::is_invocable_v<F&, Args...> && (!std::is_same_v<std::decay_t<F>, Callback>)
        Callback(F closure)
            : closureId(NextClosureId()), invoke(&CallClosure), closure(std::move(closure)) {}

        bool SameListener(const Callback& other) const {
            if (closureId || other.closureId) return closureId == other.closureId;
            return target == other.target && invoke == other.invoke && methodBytes == other.methodBytes;
        }
        // False once a component target has been destroyed.
        bool TargetAlive() const { return !tracksLiveness || static_cast<bool>(liveness); }
        void operator()(Args... args) const { invoke(*this, args...); }

    private:
        using MethodBytes = std::array<unsigned char, 2 * sizeof(void*)>;

        template <class T>
        static void CallMember(const Callback& self, Args... args) {
            void (T::*method)(Args...);
            std::memcpy(&method, self.methodBytes.data(), sizeof(method));
            (static_cast<T*>(self.target)->*method)(args...);
        }
        static void CallClosure(const Callback& self, Args... args) { self.closure(args...); }
        static uint64_t NextClosureId() {
            static uint64_t next = 0;
            return ++next;
        }

        void* target = nullptr;
        MethodBytes methodBytes{};
        uint64_t closureId = 0;
        void (*invoke)(const Callback&, Args...) = nullptr;
        std::function<void(Args...)> closure;
        Engine::Ref<Engine::Object> liveness;
        bool tracksLiveness = false;
    };

    void AddListener(Callback callback) {
        auto& list = Writable();
        list.push_back(std::move(callback));
    }

    // Removes every entry with the same target and method (or the same closure).
    void RemoveListener(const Callback& callback) {
        if (!listeners) return;
        bool present = false;
        for (const auto& l : *listeners) present = present || l.SameListener(callback);
        if (!present) return;
        auto& list = Writable();
        std::erase_if(list, [&](const Callback& l) { return l.SameListener(callback); });
    }

    void Invoke(Args... args) {
        if (!listeners || listeners->empty()) return;
        // Holding the list keeps it as it is now: changes made by listeners copy it first.
        const std::shared_ptr<const std::vector<Callback>> snapshot = listeners;
        for (const Callback& l : *snapshot)
            if (l.TargetAlive()) l(args...);
    }

    size_t ListenerCount() const {
        if (!listeners) return 0;
        size_t n = 0;
        for (const auto& l : *listeners) n += l.TargetAlive() ? 1 : 0;
        return n;
    }

private:
    // The list to change: copied when an invocation is reading it, pruned of dead listeners.
    std::vector<Callback>& Writable() {
        if (!listeners) {
            listeners = std::make_shared<std::vector<Callback>>();
        } else if (listeners.use_count() > 1) {
            listeners = std::make_shared<std::vector<Callback>>(*listeners);
        }
        auto& list = const_cast<std::vector<Callback>&>(*listeners);
        std::erase_if(list, [](const Callback& l) { return !l.TargetAlive(); });
        return list;
    }

    std::shared_ptr<const std::vector<Callback>> listeners;
};

}  // namespace Development::Events
