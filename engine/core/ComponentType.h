#pragma once
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace Engine {

class Component;

// Which frame handlers a component type overrides. The frame loop only keeps per-frame lists
// of components that do something in that pass, so an empty component costs nothing there.
enum HandlerBits : uint32_t {
    HandlesUpdate = 1u << 0,
    HandlesLateUpdate = 1u << 1,
    HandlesFixedUpdate = 1u << 2,
};

// Everything the engine knows about one component type: its name in data files, how to make
// one, its execution order (lower runs first in every pass) and which handlers it has.
class ComponentType {
public:
    using Factory = std::unique_ptr<Component> (*)();

    const std::string& Name() const { return name; }
    int ExecutionOrder() const { return executionOrder; }
    uint32_t Handlers() const { return handlers; }
    std::unique_ptr<Component> Create() const;

    // The type record of T, made on first use; AddComponent<T>() needs no registration.
    template <class T>
    static const ComponentType& Of();

    // Makes T known by name to data files. Use THICKET_COMPONENT(T) in T's source file.
    static const ComponentType& Register(const ComponentType& type, std::string_view name);
    // The type registered under this name, or null.
    static const ComponentType* Find(std::string_view name);
    // Every registration, by name in alphabetical order.
    static void ForEachRegistered(void (*visit)(std::string_view name, const ComponentType& type, void* context),
                                  void* context);

    ComponentType(std::string name_, Factory factory_, int executionOrder_, uint32_t handlers_);
    ComponentType(const ComponentType&) = delete;
    ComponentType& operator=(const ComponentType&) = delete;

    // Dense number of this record among all made so far, for tables indexed by type.
    uint32_t Index() const { return index; }
    // How many records were made so far.
    static uint32_t Count();

    // `component` (whose type this is) as a T, or null: what dynamic_cast<T*> gives, remembered
    // per type after the first cast. A cast between classes of different libraries compares
    // type names, and the component lookups make thousands of casts a frame.
    template <class T>
    T* Cast(Component& component) const;

    // What Cast<T> would give for a component of this type without needing one: 1 is-a, 0 is
    // not, -1 not known until a component of this type has been cast to T.
    int IsA(uint32_t target) const;

private:
    // Byte offsets of the target within a component of this type; the two least values mark
    // "not a target" and "not cast yet".
    static constexpr int32_t NotA = INT32_MIN;
    static constexpr int32_t Unknown = INT32_MIN + 1;
    int32_t Offset(uint32_t target) const { return target < casts.size() ? casts[target] : Unknown; }
    void Remember(uint32_t target, int32_t offset) const;

    std::string name;
    Factory factory;
    int executionOrder;
    uint32_t handlers;
    uint32_t index;
    // Indexed by the target's number (ComponentTypeDetail::TargetOf). Main thread only, like
    // every other engine object.
    mutable std::vector<int32_t> casts;
};

std::string DemangledName(const std::type_info& type);

namespace ComponentTypeDetail {
// A type's name in data files and messages: its class name without namespaces, or its own
// `static constexpr const char* ComponentName` where two classes share a bare name.
template <class T>
std::string NameOf() {
    if constexpr (requires { T::ComponentName; })
        return T::ComponentName;
    else
        return DemangledName(typeid(T));
}

// A dense number per class that components are looked up as (a component type, a base class
// or an interface), given on first use; it indexes ComponentType's cast table.
uint32_t NewTarget();
template <class T>
uint32_t TargetOf() {
    static const uint32_t target = NewTarget();
    return target;
}

template <class T>
int ExecutionOrderOf() {
    if constexpr (requires { T::ExecutionOrder; })
        return T::ExecutionOrder;
    else
        return 0;
}
}  // namespace ComponentTypeDetail

}  // namespace Engine

// Registers a component type under its name (see ComponentTypeDetail::NameOf) for data files.
#define THICKET_COMPONENT(Type)                                                                   \
    namespace {                                                                                   \
    [[maybe_unused]] const ::Engine::ComponentType& thicketRegistered_##Type =                   \
        ::Engine::ComponentType::Register(::Engine::ComponentType::Of<Type>(),                   \
                                          ::Engine::ComponentType::Of<Type>().Name());           \
    }
