#pragma once
#include <string>

namespace Development::Managers {

// The names of the application's two scenes.
class ISceneRepository {
public:
    virtual ~ISceneRepository() = default;
    // The match scene.
    virtual std::string GetScene() const = 0;
    virtual std::string GetMenuScene() const = 0;
};

}  // namespace Development::Managers
