#include "engine/core/ComponentType.h"

#include "engine/core/Component.h"

#include <cxxabi.h>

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
