#pragma once
#include "engine/core/SceneObject.h"

namespace Engine {
class Button;
}
namespace Development::Settings {
class Settings;
}

namespace Development::UI::SettingsUI {

// The sound toggle of the settings window: SoundOn shows while the sound is on ("Sound: on"),
// SoundOff while it is off; a tap stores the other state and announces it on the hub
// (OnSoundSettingsChanged), so the sound manager applies it. Created, it announces the stored
// state once.
class SoundSettingsUI : public Engine::Component {
public:
    Engine::Ref<Engine::Button> SoundOn;
    Engine::Ref<Engine::Button> SoundOff;

    bool Shown() const { return IsSoundOn; }

    void VisitFields(Engine::FieldVisitor& v) override {
        v("SoundOn", SoundOn);
        v("SoundOff", SoundOff);
    }
    void Awake() override;
    void OnDestroy() override;

private:
    void SetSoundState(bool state);
    void SoundOnClicked() { SetSoundState(false); }
    void SoundOffClicked() { SetSoundState(true); }

    bool IsSoundOn = true;
    Engine::Ref<Settings::Settings> settings;
};

}  // namespace Development::UI::SettingsUI
