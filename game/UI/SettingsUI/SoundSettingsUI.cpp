/*
 * Shows one of two buttons for the sound state and passes each change on. Awake subscribes the
 * buttons and sends the stored state through SetSoundState, the same path a click takes, so
 * start-up also writes the setting back and raises the event.
 */
#include "UI/SettingsUI/SoundSettingsUI.h"

#include "Events/EventManager.h"
#include "Settings/Settings.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"

namespace Development::UI::SettingsUI {

void SoundSettingsUI::Awake() {
    settings = Engine::Ref<Settings::Settings>(GetRuntime().FindObjectOfType<Settings::Settings>());
    if (Engine::Button* b = SoundOn.Get()) b->OnClick.AddListener(this, &SoundSettingsUI::SoundOnClicked);
    if (Engine::Button* b = SoundOff.Get()) b->OnClick.AddListener(this, &SoundSettingsUI::SoundOffClicked);
    // The buttons are already subscribed at this point, so without Settings a click still swaps
    // them and raises the event; only the storing is skipped.
    if (!settings) {
        Engine::Debug::LogWarning("Нет компонента Settings: " + Host().Path());
        return;
    }
    SetSoundState(settings->GetSoundSetting());
}

void SoundSettingsUI::OnDestroy() {
    if (Engine::Button* b = SoundOn.Get()) b->OnClick.RemoveListener(this, &SoundSettingsUI::SoundOnClicked);
    if (Engine::Button* b = SoundOff.Get()) b->OnClick.RemoveListener(this, &SoundSettingsUI::SoundOffClicked);
}

void SoundSettingsUI::SetSoundState(bool state) {
    IsSoundOn = state;
    if (Settings::Settings* s = settings.Get()) s->SetSoundSettings(state);
    if (Engine::Button* b = SoundOn.Get()) b->Host().SetActive(state);
    if (Engine::Button* b = SoundOff.Get()) b->Host().SetActive(!state);
    Events::EventManager::OnSoundSettingsChanged.Invoke(state);
}

THICKET_COMPONENT(SoundSettingsUI)

}  // namespace Development::UI::SettingsUI
