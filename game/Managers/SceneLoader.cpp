#include "Managers/SceneLoader.h"

#include "Events/EventManager.h"
#include "Managers/MockSceneRepository.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace Development::Managers {

SceneLoader::~SceneLoader() = default;

void SceneLoader::Awake() {
    sceneRepository = std::make_unique<MockSceneRepository>();
    if (instance && instance.Get() != this) {
        GetRuntime().Destroy(*this);
        return;
    }
    instance = this;
}

void SceneLoader::LoadScene(const std::string& scene) { StartRoutine(LoadingScene(scene)); }

// Completion is checked right after the request and then once per frame.
Engine::Routine SceneLoader::LoadingScene(std::string scene) {
    Events::EventManager::OnLoadScene.Invoke(scene);
    const std::shared_ptr<Engine::SceneLoadOperation> operation = GetRuntime().LoadSceneAsync(scene);
    current = operation;
    while (!operation->IsDone()) {
        // A scene the build does not hold never completes; the engine has said why.
        if (operation->Failed()) co_return;
        co_await Engine::NextFrame();
    }
    Events::EventManager::OnSceneLoaded.Invoke(scene);
}

bool SceneLoader::IsLoading() const { return current && !current->IsDone() && !current->Failed(); }

void SceneLoader::AnnounceWhenLoaded(const std::string& scene) { StartRoutine(Announce(scene)); }

Engine::Routine SceneLoader::Announce(std::string scene) {
    // The switch happens at the end of the frame that asked for it.
    do co_await Engine::NextFrame();
    while (GetRuntime().ActiveScene().Name() != scene);
    Events::EventManager::OnSceneLoaded.Invoke(scene);
}

THICKET_COMPONENT(SceneLoader)

}  // namespace Development::Managers
