#pragma once
#include "engine/core/SceneObject.h"

namespace Engine {
class Button;
}
namespace Development::Settings {
class Settings;
}

namespace Development::UI::SettingsUI {

// The full-screen toggle of the settings window, a pair of buttons like the others:
// FullscreenOn shows while the window fills the screen ("Fullscreen: on"), FullscreenOff while
// it does not; a tap stores the other state and the window follows. Each time the window opens
// it shows the state the window is in (F11 switches it too).
class FullscreenSettingsUi : public Engine::Component {
public:
    Engine::Ref<Engine::Button> FullscreenOn;
    Engine::Ref<Engine::Button> FullscreenOff;

    bool Shown() const { return isFullscreen; }

    void VisitFields(Engine::FieldVisitor& v) override {
        v("FullscreenOn", FullscreenOn);
        v("FullscreenOff", FullscreenOff);
    }
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    void Show(bool state);
    void OnClicked() { Set(false); }
    void OffClicked() { Set(true); }
    void Set(bool state);

    bool isFullscreen = false;
    Engine::Ref<Settings::Settings> settings;
};

}  // namespace Development::UI::SettingsUI
