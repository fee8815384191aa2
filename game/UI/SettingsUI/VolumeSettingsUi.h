#pragma once
#include <string>

#include "engine/core/SceneObject.h"

namespace Engine {
class Slider;
class Text;
}  // namespace Engine
namespace Development::Settings {
class Settings;
}

namespace Development::UI::SettingsUI {

// The two volume sliders of the settings window (0..1), each with its value written beside it
// ("80%"). Moving one stores the volume and applies it to every sound of its group at once.
class VolumeSettingsUi : public Engine::Component {
public:
    Engine::Ref<Engine::Slider> MusicSlider;
    Engine::Ref<Engine::Slider> EffectsSlider;
    Engine::Ref<Engine::Text> MusicValue;
    Engine::Ref<Engine::Text> EffectsValue;

    void VisitFields(Engine::FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

    // "0%" .. "100%", rounded to the nearest whole percent.
    static std::string Percent(float volume);

private:
    void MusicChanged(float value);
    void EffectsChanged(float value);

    Engine::Ref<Settings::Settings> settings;
};

}  // namespace Development::UI::SettingsUI
