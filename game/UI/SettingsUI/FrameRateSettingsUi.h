#pragma once
#include "Settings/Settings.h"
#include "engine/core/SceneObject.h"

namespace Engine {
class Button;
}

namespace Development::UI::SettingsUI {

// The frame-rate toggle of the settings window: of its two buttons only the one that switches
// away from the current rate shows (at 30 frames per second the player sees the 60 button,
// labelled with the rate in force), and a tap stores the other rate, which the window takes up
// at once.
class FrameRateSettingsUi : public Engine::Component {
public:
    Engine::Ref<Engine::Button> Rate30Button;
    Engine::Ref<Engine::Button> Rate60Button;

    FrameRate Shown() const { return frameRate; }

    void VisitFields(Engine::FieldVisitor& v) override {
        v("Rate30Button", Rate30Button);
        v("Rate60Button", Rate60Button);
    }
    void Awake() override;
    void OnDestroy() override;

private:
    void SetRateState(FrameRate state);
    void Rate30Clicked() { SetRateState(FrameRate::Rate30); }
    void Rate60Clicked() { SetRateState(FrameRate::Rate60); }

    FrameRate frameRate = FrameRate::Rate30;
    Engine::Ref<Settings::Settings> settings;
};

}  // namespace Development::UI::SettingsUI
