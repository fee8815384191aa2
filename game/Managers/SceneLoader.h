#pragma once
#include <memory>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"

namespace Development::Managers {

class ISceneRepository;

// Switches scenes asynchronously and announces the start (OnLoadScene) and the end
// (OnSceneLoaded) of each switch. Lives on an object that survives scene loads, since its
// routine runs across the switch. The menu scene comes back after every match with another copy
// of it: the copy removes itself, so there is only ever one loader to ask.
class SceneLoader : public Engine::Component {
public:
    ~SceneLoader() override;

    static SceneLoader* Instance() { return instance.Get(); }

    // Starts the loading routine for the scene of that name. One load at a time.
    void LoadScene(const std::string& scene);
    // A load started by LoadScene has not completed yet (and has not failed).
    bool IsLoading() const;
    // For a switch made without the loading routine (ExitToMainMenu): raises OnSceneLoaded with
    // `scene` in the first frame in which it is the active scene, as the routine would.
    void AnnounceWhenLoaded(const std::string& scene);
    ISceneRepository& GetSceneRepository() const { return *sceneRepository; }

    void Awake() override;

private:
    Engine::Routine LoadingScene(std::string scene);
    Engine::Routine Announce(std::string scene);

    std::unique_ptr<ISceneRepository> sceneRepository;
    std::shared_ptr<Engine::SceneLoadOperation> current;
    static inline Engine::Ref<SceneLoader> instance;
};

}  // namespace Development::Managers
