#pragma once
#include <string>

#include "engine/core/SceneObject.h"

namespace Development::Managers {
class SceneLoader;
}

namespace Development::UI {

// The overlay that covers the screen while a scene loads. At start-up it also stands in for the
// menu's own load: after Time seconds it hides and announces the menu scene as loaded.
class LoadingPanel : public Engine::Component {
public:
    float Time = 0.5f;                        // scaled seconds of the start-up cover
    Engine::Ref<Engine::SceneObject> Overlay;  // what is shown; none: this object's children

    void SetActive(bool state);
    bool IsShown() const { return shown; }

    void VisitFields(Engine::FieldVisitor& v) override {
        v("Time", Time);
        v("Overlay", Overlay);
    }
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void OnLoadScene(const std::string& scene);
    void OnSceneLoaded(const std::string& scene);
    Engine::Routine HideAfterStartUp();

    Engine::Ref<Managers::SceneLoader> sceneLoader;
    bool shown = true;
};

}  // namespace Development::UI
