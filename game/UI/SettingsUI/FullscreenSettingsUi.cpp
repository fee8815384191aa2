/*
 * Keeps a pair of buttons in step with the full-screen state. Awake finds the Settings component
 * and subscribes both buttons, OnEnable picks the state to show, and a click goes through Set,
 * which stores the opposite state and then shows it. Show touches only the flag and the buttons,
 * so opening the window writes nothing to Settings.
 */
#include "UI/SettingsUI/FullscreenSettingsUi.h"

#include "Settings/Settings.h"
#include "engine/core/DisplaySettings.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"

namespace Development::UI::SettingsUI {

void FullscreenSettingsUi::Awake() {
    settings = Engine::Ref<Settings::Settings>(GetRuntime().FindObjectOfType<Settings::Settings>());
    if (!settings) Engine::Debug::LogWarning("Нет компонента Settings: " + Host().Path());
    if (Engine::Button* b = FullscreenOn.Get()) b->OnClick.AddListener(this, &FullscreenSettingsUi::OnClicked);
    if (Engine::Button* b = FullscreenOff.Get()) b->OnClick.AddListener(this, &FullscreenSettingsUi::OffClicked);
}

void FullscreenSettingsUi::OnEnable() {
    const auto* display = GetRuntime().GetSystem<Engine::DisplaySettings>();
    // The display system's own state wins when it reports HasFullscreen; the stored setting comes
    // next, and with neither of them the off button is shown.
    if (display && display->HasFullscreen()) Show(display->Fullscreen());
    else if (Settings::Settings* s = settings.Get()) Show(s->GetFullscreenSetting());
    else Show(false);
}

void FullscreenSettingsUi::OnDestroy() {
    if (Engine::Button* b = FullscreenOn.Get()) b->OnClick.RemoveListener(this, &FullscreenSettingsUi::OnClicked);
    if (Engine::Button* b = FullscreenOff.Get()) b->OnClick.RemoveListener(this, &FullscreenSettingsUi::OffClicked);
}

void FullscreenSettingsUi::Set(bool state) {
    if (Settings::Settings* s = settings.Get()) s->SetFullscreenSettings(state);
    Show(state);
}

void FullscreenSettingsUi::Show(bool state) {
    isFullscreen = state;
    if (Engine::Button* b = FullscreenOn.Get()) b->Host().SetActive(state);
    if (Engine::Button* b = FullscreenOff.Get()) b->Host().SetActive(!state);
}

THICKET_COMPONENT(FullscreenSettingsUi)

}  // namespace Development::UI::SettingsUI
