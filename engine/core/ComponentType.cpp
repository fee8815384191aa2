#include "engine/core/ComponentType.h"

#include "engine/core/Component.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <stdexcept>

namespace Engine {

namespace {
std::map<std::string, const ComponentType*, std::less<>>& Registry() {
    static std::map<std::string, const ComponentType*, std::less<>> registry;
    return registry;
}
}  // namespace

namespace {
// Both counters are bumped by function-local statics and record constructors, which run on the
// main thread.
uint32_t typeCount = 0;
uint32_t targetCount = 0;
}  // namespace

uint32_t ComponentTypeDetail::NewTarget() { return targetCount++; }
uint32_t ComponentType::Count() { return typeCount; }

ComponentType::ComponentType(std::string name_, Factory factory_, int executionOrder_, uint32_t handlers_)
    : name(std::move(name_)), factory(factory_), executionOrder(executionOrder_), handlers(handlers_), index(typeCount++) {}

void ComponentType::Remember(uint32_t target, int32_t offset) const {
    if (target >= casts.size()) {
        // Room for every target known so far and then some, so that a lookup of one more
        // class later in a match seldom reallocates.
        const size_t wanted = std::max<size_t>({target + 1, targetCount + 32, 64});
        casts.resize(wanted, Unknown);
    }
    casts[target] = offset;
}

int ComponentType::IsA(uint32_t target) const {
    const int32_t offset = Offset(target);
    return offset == Unknown ? -1 : offset == NotA ? 0 : 1;
}

std::unique_ptr<Component> ComponentType::Create() const {
    if (!factory) return nullptr;
    return factory();
}

const ComponentType& ComponentType::Register(const ComponentType& type, std::string_view name) {
    auto& registry = Registry();
    const auto [it, inserted] = registry.emplace(std::string(name), &type);
    if (!inserted && it->second != &type)
        throw std::logic_error("two component types registered as '" + std::string(name) + "'");
    return type;
}

const ComponentType* ComponentType::Find(std::string_view name) {
    const auto& registry = Registry();
    const auto it = registry.find(name);
    return it == registry.end() ? nullptr : it->second;
}

void ComponentType::ForEachRegistered(void (*visit)(std::string_view, const ComponentType&, void*), void* context) {
    for (const auto& [name, type] : Registry()) visit(name, *type, context);
}

std::string DemangledName(const std::type_info& type) {
    int status = 0;
    char* raw = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string full = status == 0 && raw ? raw : type.name();
    std::free(raw);
    // Data files and messages use the bare class name.
    const size_t colon = full.rfind("::");
    return colon == std::string::npos ? full : full.substr(colon + 2);
}

}  // namespace Engine
