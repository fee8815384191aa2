#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/FieldVisitor.h"

namespace Engine {

class Runtime;
class Scene;
class SceneObject;

// Where the runtime gets its object trees from: templates and scenes read from the data files,
// and deep copies for Instantiate. The data folder implements it (TreeBuilder, TreeCloner) and
// registers that implementation as the default when it is linked; a runtime can be given another.
// Trees come back belonging to no scene, with no handler run on them; failures throw DataError.
class ITreeFactory {
public:
    virtual ~ITreeFactory() = default;
    virtual std::unique_ptr<SceneObject> LoadTemplate(Runtime& runtime, const std::filesystem::path& file) = 0;
    virtual std::unique_ptr<Scene> LoadScene(Runtime& runtime, const std::string& sceneName) = 0;
    // Copies `original`; `map` receives each original object's copy (handles into the tree are
    // redirected through it).
    virtual std::unique_ptr<SceneObject> Clone(const SceneObject& original, CloneMap& map) = 0;

    // The factory a runtime uses when its options name none. Set once at start-up, by a static
    // initialiser of the implementing library; null when no such library is linked.
    static std::shared_ptr<ITreeFactory> Default();
    static void SetDefault(std::shared_ptr<ITreeFactory> factory);
};

}  // namespace Engine
