/*
 * Turns a JSON settings file into a NavigationSettings value. Parsing starts from the struct's
 * defaults and overwrites them key by key, so a throw part way through hands the caller nothing
 * half filled.
 */
#include "engine/navigation/NavigationSettings.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>

#include "engine/core/Exceptions.h"

namespace Engine {

NavigationSettings NavigationSettings::Load(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw DataError(file.string() + ": cannot open the navigation settings");
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception& e) {
        throw DataError(file.string() + ": " + e.what());
    }
    // Valid JSON need not be an object: without this check, a top-level list would reach the loop
    // with its indices as keys.
    if (!doc.is_object()) throw DataError(file.string() + ": the navigation settings are a JSON object");
    NavigationSettings s;
    auto number = [&](const std::string& key, const nlohmann::json& v, float lo, float hi) {
        // The type test comes first because get<double>() throws the JSON library's own exception
        // on a non-number, which would escape here as something other than DataError.
        if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < lo || v.get<double>() > hi)
            throw DataError(file.string() + ": field '" + key + "' must be a number from " + std::to_string(lo) +
                            " to " + std::to_string(hi));
        return v.get<float>();
    };
    for (const auto& [key, value] : doc.items()) {
        if (key == "agentRadius")
            s.AgentRadius = number(key, value, 0.01f, 10.0f);
        else if (key == "agentHeight")
            s.AgentHeight = number(key, value, 0.1f, 20.0f);
        else if (key == "maxClimb")
            s.MaxClimb = number(key, value, 0.0f, 10.0f);
        else if (key == "maxSlope")
            s.MaxSlope = number(key, value, 0.0f, 89.0f);
        else if (key == "cellSize")
            s.CellSize = number(key, value, 0.05f, 2.0f);
        else if (key == "cellHeight")
            s.CellHeight = number(key, value, 0.02f, 2.0f);
        else if (key == "snapDistance")
            s.SnapDistance = number(key, value, 0.0f, 100.0f);
        else if (key == "groundLayers") {
            if (!value.is_array()) throw DataError(file.string() + ": field 'groundLayers' must be a list of layer names");
            // The list replaces the default instead of adding to it: ["Terrain"] leaves only
            // Terrain, and [] leaves no ground layer.
            s.GroundLayers.clear();
            for (const auto& name : value) {
                if (!name.is_string()) throw DataError(file.string() + ": field 'groundLayers' must list layer names");
                s.GroundLayers.push_back(name.get<std::string>());
            }
        } else if (key.empty() || key[0] != '_') {
            // A misspelt key such as "agentRadus" stops the load, while one starting with an
            // underscore, such as "_note", is skipped whatever its value.
            throw DataError(file.string() + ": field '" + key + "' is not a navigation setting");
        }
    }
    return s;
}

}  // namespace Engine
