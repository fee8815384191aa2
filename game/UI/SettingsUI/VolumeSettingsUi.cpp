/*
 * Ties two sliders to the stored music and effects volumes and writes each value beside its slider
 * as a percentage. Awake looks up Settings and subscribes, OnEnable copies the stored values into
 * sliders and texts, and a moved slider sends its value to Settings and to its own text.
 */
#include "UI/SettingsUI/VolumeSettingsUi.h"

#include <cmath>
#include <string>

#include "Settings/Settings.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace Development::UI::SettingsUI {

void VolumeSettingsUi::VisitFields(Engine::FieldVisitor& v) {
    v("MusicSlider", MusicSlider);
    v("EffectsSlider", EffectsSlider);
    v("MusicValue", MusicValue);
    v("EffectsValue", EffectsValue);
}

std::string VolumeSettingsUi::Percent(float volume) {
    // NaN and the infinities become 0 first, because casting them to int is undefined; the rest is
    // clamped to 0..1. So 0.804 becomes 80.4 and prints "80%", and 1.7 prints "100%".
    const float v = std::isfinite(volume) ? std::fmin(1.0f, std::fmax(0.0f, volume)) : 0.0f;
    return std::to_string(static_cast<int>(std::nearbyint(v * 100.0f))) + "%";
}

void VolumeSettingsUi::Awake() {
    settings = Engine::Ref<Settings::Settings>(GetRuntime().FindObjectOfType<Settings::Settings>());
    if (!settings) Engine::Debug::LogWarning("Нет компонента Settings: " + Host().Path());
    if (Engine::Slider* s = MusicSlider.Get()) s->OnValueChanged.AddListener(this, &VolumeSettingsUi::MusicChanged);
    if (Engine::Slider* s = EffectsSlider.Get()) s->OnValueChanged.AddListener(this, &VolumeSettingsUi::EffectsChanged);
}

// The stored values each time the window opens, without storing them again.
void VolumeSettingsUi::OnEnable() {
    Settings::Settings* s = settings.Get();
    if (!s) return;
    const float music = s->GetMusicVolume(), effects = s->GetEffectsVolume();
    // These calls raise no change event, so MusicChanged and EffectsChanged don't run and the two
    // texts have to be set by hand below.
    if (Engine::Slider* slider = MusicSlider.Get()) slider->SetValueWithoutNotify(music);
    if (Engine::Slider* slider = EffectsSlider.Get()) slider->SetValueWithoutNotify(effects);
    if (Engine::Text* t = MusicValue.Get()) t->SetText(Percent(music));
    if (Engine::Text* t = EffectsValue.Get()) t->SetText(Percent(effects));
}

void VolumeSettingsUi::OnDestroy() {
    if (Engine::Slider* s = MusicSlider.Get()) s->OnValueChanged.RemoveListener(this, &VolumeSettingsUi::MusicChanged);
    if (Engine::Slider* s = EffectsSlider.Get()) s->OnValueChanged.RemoveListener(this, &VolumeSettingsUi::EffectsChanged);
}

void VolumeSettingsUi::MusicChanged(float value) {
    if (Settings::Settings* s = settings.Get()) s->SetMusicVolume(value);
    if (Engine::Text* t = MusicValue.Get()) t->SetText(Percent(value));
}

void VolumeSettingsUi::EffectsChanged(float value) {
    if (Settings::Settings* s = settings.Get()) s->SetEffectsVolume(value);
    if (Engine::Text* t = EffectsValue.Get()) t->SetText(Percent(value));
}

THICKET_COMPONENT(VolumeSettingsUi)

}  // namespace Development::UI::SettingsUI
