#pragma once
#include <functional>
#include <type_traits>
#include <utility>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace Development::Ads {

// An action kept for later (the reward of an advertisement) that acts on one engine object
// through a weak handle: once that object is destroyed, calling the action does nothing. This
// is the only form the advertising component accepts, so a reward that arrives after its panel
// or its match is gone can never touch freed state.
//
//   WeakAction(this, &RoomCanvas::Respawn)                           // a method of a component
//   WeakAction::Bind(this, [](StatisticsUi& ui) { ui.Reward(); })   // a closure given the target
//
// A closure given to Bind reaches its target through the reference it is handed; it must not
// capture raw pointers to other engine objects (capture Refs instead).
class WeakAction {
public:
    WeakAction() = default;

    template <class T, class B>
        requires std::is_base_of_v<B, T> && std::is_base_of_v<Engine::Object, T>
    WeakAction(T* target, void (B::*method)())
        : target(target), call(target ? Caller<T>([method](T& t) { (t.*method)(); }) : Call{}) {}

    template <class T, class F>
        requires std::is_base_of_v<Engine::Object, T> && std::is_invocable_v<F&, T&>
    static WeakAction Bind(T* target, F action) {
        WeakAction result;
        if (!target) return result;
        result.target = Engine::Ref<Engine::Object>(static_cast<Engine::Object*>(target));
        result.call = Caller<T>(std::move(action));
        return result;
    }

    // Set, and its target still alive.
    explicit operator bool() const { return call && target; }

    // Runs the action when its target lives (a component already marked for destruction counts
    // as gone); returns whether it ran.
    bool Invoke() const {
        Engine::Object* object = target.Get();
        if (!object || !call) return false;
        if (Going(*object)) return false;
        call(*object);
        return true;
    }

    void Reset() {
        target.Reset();
        call = {};
    }

private:
    using Call = std::function<void(Engine::Object&)>;

    // Marked for destruction at the end of this frame: the component, its object or one above it.
    static bool Going(const Engine::Object& object) {
        const Engine::SceneObject* node = dynamic_cast<const Engine::SceneObject*>(&object);
        if (const auto* component = dynamic_cast<const Engine::Component*>(&object)) {
            if (component->IsDestroyed()) return true;
            node = &component->Host();
        }
        for (; node; node = node->Parent())
            if (node->IsDestroyed()) return true;
        return false;
    }

    template <class T, class F>
    static Call Caller(F action) {
        return [action = std::move(action)](Engine::Object& object) mutable { action(static_cast<T&>(object)); };
    }

    Engine::Ref<Engine::Object> target;
    Call call;
};

}  // namespace Development::Ads
