/*
 * Turns resource paths into files under the data folder and loads templates and text from them.
 * Template requests go through LoadTemplate, which checks the cache, then the list of loads in
 * progress, and only then has the runtime's tree factory read the file. The store owns every
 * cached template, so callers hold plain pointers that last as long as the store. Text is read
 * afresh on each call.
 */
#include "engine/core/ResourceStore.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"

namespace Engine {

ResourceStore::ResourceStore(Runtime& rt, std::filesystem::path dir) : runtime(rt), dataDir(std::move(dir)) {}

// Defined here because destroying the cached templates needs the full SceneObject type, which the
// header only declares.
ResourceStore::~ResourceStore() = default;

// Rebuilds the path part by part, so "Rooms\DeathmatchRoom" with ".json" becomes
// Resources/Rooms/DeathmatchRoom.json under the data folder.
std::filesystem::path ResourceStore::FileFor(std::string_view resourcePath, std::string_view extension) const {
    std::filesystem::path relative;
    size_t start = 0;
    // The <= lets an empty path or a trailing separator produce an empty part, which is then
    // rejected.
    while (start <= resourcePath.size()) {
        size_t end = resourcePath.find_first_of("\\/", start);
        if (end == std::string_view::npos) end = resourcePath.size();
        const std::string_view part = resourcePath.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            throw DataError("'" + std::string(resourcePath) + "' is not a valid resource path");
        relative /= std::string(part);
        start = end + 1;
    }
    // The extension is appended as text, so a dot in the name survives: "v1.2" becomes
    // "v1.2.json".
    return dataDir / "Resources" / (relative.string() + std::string(extension));
}

SceneObject* ResourceStore::LoadTemplate(std::string_view path) {
    // The key is the path as written, so "Rooms/A" and "Rooms\A" are cached as two separate
    // templates.
    if (auto it = templates.find(path); it != templates.end()) return it->second.get();
    const std::string key(path);
    // A template enters the cache only once it is complete, so a nested request for the same path
    // would otherwise start the read again without end.
    if (std::find(loading.begin(), loading.end(), key) != loading.end()) {
        Debug::LogError("the template '" + key + "' contains itself");
        return nullptr;
    }
    try {
        const auto file = FileFor(path, ".json");
        // A path the disk cannot even look up (a name too long for it) names no template either.
        std::error_code ec;
        if (!std::filesystem::exists(file, ec)) return nullptr;
        loading.push_back(key);
        std::unique_ptr<SceneObject> root;
        try {
            root = runtime.Trees().LoadTemplate(runtime, file);
        } catch (...) {
            // Removed on failure too; a leftover entry would make the next request for this path
            // report a template that contains itself.
            loading.pop_back();
            throw;
        }
        loading.pop_back();
        // Taken before the move, which leaves root empty.
        SceneObject* raw = root.get();
        templates.emplace(key, std::move(root));
        return raw;
    } catch (const DataError& e) {
        Debug::LogError(e.what());
        return nullptr;
    }
}

SceneObject& ResourceStore::RequireTemplate(std::string_view path) {
    if (SceneObject* t = LoadTemplate(path)) return *t;
    throw DataError("the template '" + std::string(path) + "' is missing or broken");
}

std::vector<SceneObject*> ResourceStore::LoadAllTemplates(std::string_view folder) {
    std::vector<SceneObject*> result;
    std::filesystem::path dir;
    try {
        dir = FileFor(folder, "");
    } catch (const DataError& e) {
        Debug::LogError(e.what());
        return result;
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) return result;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.is_regular_file() && entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
    // Directory iteration has no fixed order, so sorting keeps the result the same on every
    // machine.
    std::sort(names.begin(), names.end());
    // LoadTemplate has already logged a bad file, so it is left out and the rest still load.
    for (const auto& n : names)
        if (SceneObject* t = LoadTemplate(std::string(folder) + "\\" + n)) result.push_back(t);
    return result;
}

std::optional<std::string> ResourceStore::LoadText(std::string_view path) {
    std::filesystem::path file;
    try {
        file = FileFor(path, ".txt");
    } catch (const DataError& e) {
        Debug::LogError(e.what());
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace Engine
