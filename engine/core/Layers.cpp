/*
 * Keeps the name of each layer slot and answers lookups in both directions. The constructor
 * supplies built-in names, and Load then replaces the whole table, so a file that omits "Default"
 * leaves slot 0 unnamed. GetMask goes through NameToLayer, so both follow the same matching rules.
 */
#include "engine/core/Layers.h"

#include <nlohmann/json.hpp>

#include <fstream>

#include "engine/core/Exceptions.h"

namespace Engine {

Layers::Layers() {
    names[0] = "Default";
    names[1] = "TransparentFX";
    names[2] = "Ignore Raycast";
    names[4] = "Water";
    names[5] = "UI";
}

void Layers::Load(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw DataError(file.string() + ": cannot open the layer list");
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception& e) {
        throw DataError(file.string() + ": " + e.what());
    }
    const auto it = doc.find("layers");
    if (it == doc.end() || !it->is_object()) throw DataError(file.string() + ": field 'layers' must be an object");
    // Filled apart from the member, so a throw halfway through keeps the names that were in force.
    std::array<std::string, Count> loaded{};
    for (const auto& [name, index] : it->items()) {
        if (!index.is_number_integer() || index.get<int>() < 0 || index.get<int>() >= Count)
            throw DataError(file.string() + ": layer '" + name + "' needs an index from 0 to 31");
        loaded[index.get<int>()] = name;
    }
    names = loaded;
}

// Unnamed slots are skipped, so an empty name gives -1 rather than the first free slot.
int Layers::NameToLayer(std::string_view name) const {
    for (int i = 0; i < Count; ++i)
        if (!names[i].empty() && names[i] == name) return i;
    return -1;
}

const std::string& Layers::LayerToName(int layer) const {
    static const std::string none;
    return layer >= 0 && layer < Count ? names[layer] : none;
}

uint32_t Layers::GetMask(std::initializer_list<std::string_view> list) const {
    uint32_t mask = 0;
    // Layers 0 and 5 give 1 | 32 = 33; the unsigned 1 keeps the shift for layer 31 well defined.
    for (auto n : list)
        if (const int l = NameToLayer(n); l >= 0) mask |= 1u << l;
    return mask;
}

void Layers::SetName(int layer, std::string name) {
    if (layer >= 0 && layer < Count) names[layer] = std::move(name);
}

}  // namespace Engine
