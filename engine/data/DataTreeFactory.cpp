/*
 * Connects the ITreeFactory interface to the code that does the work: both loads go to
 * TreeBuilder, and deep copies go to TreeCloner.
 */
#include "engine/data/DataTreeFactory.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/data/TreeBuilder.h"
#include "engine/data/TreeCloner.h"

namespace Engine {

std::unique_ptr<SceneObject> DataTreeFactory::LoadTemplate(Runtime& runtime, const std::filesystem::path& file) {
    return TreeBuilder::LoadTemplate(runtime, file);
}

std::unique_ptr<Scene> DataTreeFactory::LoadScene(Runtime& runtime, const std::string& sceneName) {
    return TreeBuilder::LoadScene(runtime, sceneName);
}

std::unique_ptr<SceneObject> DataTreeFactory::Clone(const SceneObject& original, CloneMap& map) {
    return TreeCloner::Clone(original, map);
}

namespace {
// Runs before main (the engine's libraries are linked whole); runtimes are built later.
const bool registered = [] {
    // One shared instance is enough, as the class has no fields and each load is handed its
    // runtime.
    ITreeFactory::SetDefault(std::make_shared<DataTreeFactory>());
    return true;
}();
}  // namespace

}  // namespace Engine
