#pragma once
#include "engine/core/ITreeFactory.h"

namespace Engine {

// The runtime's trees from the JSON data files (TreeBuilder) and deep copies (TreeCloner).
// Registered as ITreeFactory::Default() by this library's static initialiser, so every program
// that links the engine has it without wiring.
class DataTreeFactory : public ITreeFactory {
public:
    std::unique_ptr<SceneObject> LoadTemplate(Runtime& runtime, const std::filesystem::path& file) override;
    std::unique_ptr<Scene> LoadScene(Runtime& runtime, const std::string& sceneName) override;
    std::unique_ptr<SceneObject> Clone(const SceneObject& original, CloneMap& map) override;
};

}  // namespace Engine
