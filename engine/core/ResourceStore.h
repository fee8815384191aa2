#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace Engine {

class Runtime;
class SceneObject;

// Packaged resources under <data>/Resources, addressed by paths like "Rooms\DeathmatchRoom".
// Templates are loaded once and kept for the run; they belong to no scene.
class ResourceStore {
public:
    ResourceStore(Runtime& runtime, std::filesystem::path dataDir);
    ~ResourceStore();
    ResourceStore(const ResourceStore&) = delete;
    ResourceStore& operator=(const ResourceStore&) = delete;

    const std::filesystem::path& DataDir() const { return dataDir; }

    // The template at `path` (a .json file), or null when there is none or it is bad (the reason
    // is logged). A bad file leaves nothing behind.
    SceneObject* LoadTemplate(std::string_view path);
    // Like LoadTemplate, but a missing or bad template throws DataError.
    SceneObject& RequireTemplate(std::string_view path);
    // Every template directly in `folder`, ordered by file name.
    std::vector<SceneObject*> LoadAllTemplates(std::string_view folder);
    // A text resource (.txt), or nothing.
    std::optional<std::string> LoadText(std::string_view path);

    // Any other asset type T with `static std::shared_ptr<T> LoadFromFile(const std::filesystem::path&)`
    // and `static constexpr const char* FileExtension`; cached by path. Null when missing.
    template <class T>
    std::shared_ptr<T> LoadAsset(std::string_view path);

    // The file for a resource path and extension; throws DataError for paths that would leave
    // the resource folder.
    std::filesystem::path FileFor(std::string_view resourcePath, std::string_view extension) const;

private:
    Runtime& runtime;
    std::filesystem::path dataDir;
    std::map<std::string, std::unique_ptr<SceneObject>, std::less<>> templates;
    std::map<std::string, std::shared_ptr<void>, std::less<>> assets;
    std::vector<std::string> loading;  // guards against templates that contain themselves
};

template <class T>
std::shared_ptr<T> ResourceStore::LoadAsset(std::string_view path) {
    const std::string key = std::string(T::FileExtension) + ":" + std::string(path);
    if (auto it = assets.find(key); it != assets.end()) return std::static_pointer_cast<T>(it->second);
    const auto file = FileFor(path, T::FileExtension);
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return nullptr;
    std::shared_ptr<T> asset = T::LoadFromFile(file);
    assets.emplace(key, asset);
    return asset;
}

}  // namespace Engine
