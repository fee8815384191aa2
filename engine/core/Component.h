#pragma once
#include <cstdint>
#include <functional>

#include "engine/core/ComponentType.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/FieldVisitor.h"

namespace Engine {

class SceneObject;
class Runtime;
class Collider;
struct Collision;

// A behaviour attached to a scene object. Override the handlers you need; the engine calls them
// in the order described in Runtime.h. Handlers must stay public so the engine can tell which
// ones a type overrides.
class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    SceneObject& Host() const { return *host; }
    Runtime& GetRuntime() const;
    const ComponentType& Type() const { return *type; }

    bool Enabled() const { return enabled; }
    void SetEnabled(bool value);
    bool IsActiveAndEnabled() const;
    bool IsDestroyed() const { return destroyPending || !IsAlive(); }

    // A component with nothing to do every frame for a while (an effect that is not playing, a
    // clip at rest) leaves the per-frame passes (Update, LateUpdate, FixedUpdate) and the frame
    // skips it without a call; false brings it back. It keeps its place in the passes' order:
    // woken during a pass, it still runs in that pass if its turn is still to come, exactly as
    // if it had been called all along and returned at once. Independent of Enabled.
    void SetUpdatesAsleep(bool asleep);
    bool UpdatesAsleep() const { return updatesAsleep; }

    template <class T>
    T* GetComponent() const;

    // Waiting routines owned by this component; they stop when it is disabled or destroyed
    // or its object is deactivated. The routine runs at once up to its first wait.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();
    // Calls `action` after `seconds` of scaled time (0: next frame), as a routine of this component.
    RoutineHandle CallAfter(float seconds, std::function<void()> action);

    // Data-file fields. Derived types call their base's VisitFields first.
    virtual void VisitFields(FieldVisitor&) {}

    // ---- Handlers ----
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}

private:
    friend class Runtime;
    bool IsTemplateComponent() const;
    friend class SceneObject;
    friend class RoutineScheduler;
    friend class TreeCloner;
    friend class TreeBuilder;
    template <class T>
    friend T* ComponentCast(Component* component);

    SceneObject* host = nullptr;
    const ComponentType* type = nullptr;
    bool enabled = true;
    bool awake = false;          // Awake has run
    bool enableDelivered = false;  // OnEnable ran and OnDisable has not yet
    bool started = false;
    bool startQueued = false;
    bool destroyPending = false;
    bool dead = false;  // torn down; freed at the end of the frame
    bool updatesAsleep = false;
    bool inPhaseLists = false;  // in the runtime's per-frame lists of its handlers
    uint32_t routineCount = 0;
    // When the runtime listed it among its live components: that list's order.
    uint64_t registration = 0;
};

template <class T>
T* ComponentType::Cast(Component& component) const {
    using Target = std::remove_cv_t<T>;
    const uint32_t target = ComponentTypeDetail::TargetOf<Target>();
    const int32_t offset = Offset(target);
    char* const base = reinterpret_cast<char*>(&component);
    if (offset == Unknown) [[unlikely]] {
        Target* cast = dynamic_cast<Target*>(&component);
        Remember(target, cast ? static_cast<int32_t>(reinterpret_cast<char*>(cast) - base) : NotA);
        return cast;
    }
    return offset == NotA ? nullptr : reinterpret_cast<Target*>(base + offset);
}

// `component` as a T, or null: dynamic_cast<T*>, remembered per component type.
template <class T>
T* ComponentCast(Component* component) {
    if (!component) return nullptr;
    if (component->type) return component->type->Cast<T>(*component);
    return dynamic_cast<T*>(component);  // not made through a type record (never in a scene)
}

template <class T>
const ComponentType& ComponentType::Of() {
    static_assert(std::is_base_of_v<Component, T>, "component types derive from Engine::Component");
    static const ComponentType type = [] {
        uint32_t handlers = 0;
        if constexpr (!std::is_same_v<decltype(&T::Update), decltype(&Component::Update)>) handlers |= HandlesUpdate;
        if constexpr (!std::is_same_v<decltype(&T::LateUpdate), decltype(&Component::LateUpdate)>)
            handlers |= HandlesLateUpdate;
        if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), decltype(&Component::FixedUpdate)>)
            handlers |= HandlesFixedUpdate;
        Factory factory = nullptr;
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
            factory = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
        return ComponentType(ComponentTypeDetail::NameOf<T>(), factory, ComponentTypeDetail::ExecutionOrderOf<T>(), handlers);
    }();
    return type;
}

}  // namespace Engine
