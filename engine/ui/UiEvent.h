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

namespace Engine {

// The multicast event of the widgets (a button's click, a slider's value change, an input
// field's end of edit, a stick's tap). Listeners run synchronously in the order they were added.
// A listener bound to an engine object (a component) is skipped once that object is destroyed.
// An invocation runs the list as it was when it began, so listeners may add or remove listeners
// (also of this event) while it runs. Invoking allocates nothing.
//
//   button.OnClick.AddListener(this, &RoomCanvas::LeaveRoom);     // removable by target+method
//   button.OnClick.RemoveListener(this, &RoomCanvas::LeaveRoom);
//   auto id = button.OnClick.AddListener([this] { Choose(2); });  // removable by its id
//   button.OnClick.RemoveListener(id);
//   button.OnClick.RemoveAllListeners();
template <class... Args>
class UiEvent {
public:
    using ListenerId = uint64_t;

    UiEvent() = default;
    // A copied widget starts with no listeners: listeners belong to the code that added them.
    UiEvent(const UiEvent&) {}
    UiEvent& operator=(const UiEvent&) { return *this; }

    template <class F>
        requires std::is_invocable_v<F&, Args...>
    ListenerId AddListener(F&& closure) {
        Entry e;
        e.id = NextId();
        e.call = std::function<void(Args...)>(std::forward<F>(closure));
        const ListenerId id = e.id;
        Writable().push_back(std::move(e));
        return id;
    }

    // `method` may belong to a base class B of the target's type T.
    template <class T, class B>
        requires std::is_base_of_v<B, T>
    ListenerId AddListener(T* target, void (B::*method)(Args...)) {
        Entry e;
        e.id = NextId();
        e.target = static_cast<const void*>(static_cast<B*>(target));
        e.method = MethodKey(method);
        e.call = [target, method](Args... args) { (static_cast<B*>(target)->*method)(args...); };
        if constexpr (std::is_base_of_v<Object, T>) {
            e.liveness = Ref<Object>(static_cast<Object*>(target));
            e.tracksLiveness = true;
        }
        const ListenerId id = e.id;
        Writable().push_back(std::move(e));
        return id;
    }

    void RemoveListener(ListenerId id) {
        EraseIf([id](const Entry& e) { return e.id == id; });
    }

    // Removes every subscription of this target and method.
    template <class T, class B>
        requires std::is_base_of_v<B, T>
    void RemoveListener(T* target, void (B::*method)(Args...)) {
        const void* t = static_cast<const void*>(static_cast<B*>(target));
        const auto key = MethodKey(method);
        EraseIf([&](const Entry& e) { return e.target == t && e.method == key; });
    }

    void RemoveAllListeners() { listeners.reset(); }

    void Invoke(Args... args) const {
        if (!listeners || listeners->empty()) return;
        // Holding the list keeps it as it is now: changes made by listeners copy it first.
        const std::shared_ptr<const std::vector<Entry>> snapshot = listeners;
        for (const Entry& e : *snapshot)
            if (e.Alive()) e.call(args...);
    }

    size_t ListenerCount() const {
        if (!listeners) return 0;
        size_t n = 0;
        for (const Entry& e : *listeners) n += e.Alive() ? 1 : 0;
        return n;
    }

private:
    // The bytes of a member-function pointer: equal bytes, same method.
    using Key = std::array<unsigned char, 2 * sizeof(void*)>;

    struct Entry {
        ListenerId id = 0;
        const void* target = nullptr;
        Key method{};
        std::function<void(Args...)> call;
        Ref<Object> liveness;
        bool tracksLiveness = false;
        bool Alive() const { return !tracksLiveness || static_cast<bool>(liveness); }
    };

    template <class M>
    static Key MethodKey(M method) {
        static_assert(sizeof(M) <= sizeof(Key), "member pointer too large");
        Key key{};
        std::memcpy(key.data(), &method, sizeof(M));
        return key;
    }
    static ListenerId NextId() {
        static ListenerId next = 0;
        return ++next;
    }

    template <class P>
    void EraseIf(P&& predicate) {
        if (!listeners) return;
        bool present = false;
        for (const Entry& e : *listeners) present = present || predicate(e);
        if (!present) return;
        std::erase_if(Writable(), predicate);
    }

    // The list to change: copied when an invocation is reading it, pruned of dead listeners.
    std::vector<Entry>& Writable() {
        if (!listeners)
            listeners = std::make_shared<std::vector<Entry>>();
        else if (listeners.use_count() > 1)
            listeners = std::make_shared<std::vector<Entry>>(*listeners);
        auto& list = const_cast<std::vector<Entry>&>(*listeners);
        std::erase_if(list, [](const Entry& e) { return !e.Alive(); });
        return list;
    }

    std::shared_ptr<const std::vector<Entry>> listeners;
};

}  // namespace Engine
