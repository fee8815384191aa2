/*
 * Shows and hides the loading cover as scene loads are announced. A start-up routine also hides it
 * after a delay, unless the loader is busy by then; in that case the load's own finishing event
 * uncovers the screen.
 */
#include "UI/LoadingPanel.h"

#include "Events/EventManager.h"
#include "Managers/ISceneRepository.h"
#include "Managers/MockSceneRepository.h"
#include "Managers/SceneLoader.h"
#include "engine/core/Runtime.h"

namespace Development::UI {

using Events::EventManager;

void LoadingPanel::Awake() {
    Managers::SceneLoader* loader = Managers::SceneLoader::Instance();
    sceneLoader = Engine::Ref<Managers::SceneLoader>(loader ? loader : GetRuntime().FindObjectOfType<Managers::SceneLoader>());
    EventManager::OnLoadScene.AddListener({this, &LoadingPanel::OnLoadScene});
    EventManager::OnSceneLoaded.AddListener({this, &LoadingPanel::OnSceneLoaded});
}

void LoadingPanel::OnDestroy() {
    EventManager::OnLoadScene.RemoveListener({this, &LoadingPanel::OnLoadScene});
    EventManager::OnSceneLoaded.RemoveListener({this, &LoadingPanel::OnSceneLoaded});
}

void LoadingPanel::Start() { StartRoutine(HideAfterStartUp()); }

Engine::Routine LoadingPanel::HideAfterStartUp() {
    co_await Engine::WaitForSeconds(Time);
    // A real load that began meanwhile keeps the cover and announces its own scene.
    if (const Managers::SceneLoader* loader = sceneLoader.Get(); loader && loader->IsLoading()) co_return;
    SetActive(false);
    // Without a loader there is no repository to ask, so the mock repository's constant names the
    // menu.
    const std::string menu = sceneLoader ? sceneLoader->GetSceneRepository().GetMenuScene()
                                         : std::string(Managers::MockSceneRepository::MenuScene);
    // This panel listens to the event too, so SetActive(false) runs a second time with the same
    // state.
    EventManager::OnSceneLoaded.Invoke(menu);
}

void LoadingPanel::SetActive(bool state) {
    shown = state;
    if (Overlay) {
        Overlay->SetActive(state);
        return;
    }
    // The children are switched rather than the host, so this component's own object stays active.
    for (size_t i = 0; i < Host().ChildCount(); ++i) Host().Child(i)->SetActive(state);
}

void LoadingPanel::OnLoadScene(const std::string&) { SetActive(true); }
void LoadingPanel::OnSceneLoaded(const std::string&) { SetActive(false); }

THICKET_COMPONENT(LoadingPanel)

}  // namespace Development::UI
