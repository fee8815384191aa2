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
    while (!operation->IsDone()) {
        // A scene the build does not hold never completes; the engine has said why.
        if (operation->Failed()) co_return;
        co_await Engine::NextFrame();
    }
    Events::EventManager::OnSceneLoaded.Invoke(scene);
}

THICKET_COMPONENT(SceneLoader)

}  // namespace Development::Managers
