/*
 * Keeps two buttons and the stored frame rate in step. Awake hooks up the clicks and shows the
 * stored rate; a click then goes through SetRateState, which remembers the rate, stores it and
 * switches the buttons.
 */
#include "UI/SettingsUI/FrameRateSettingsUi.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"

namespace Development::UI::SettingsUI {

void FrameRateSettingsUi::Awake() {
    settings = Engine::Ref<Settings::Settings>(GetRuntime().FindObjectOfType<Settings::Settings>());
    if (Engine::Button* b = Rate30Button.Get()) b->OnClick.AddListener(this, &FrameRateSettingsUi::Rate30Clicked);
    if (Engine::Button* b = Rate60Button.Get()) b->OnClick.AddListener(this, &FrameRateSettingsUi::Rate60Clicked);
    // Without a Settings object the buttons stay as the scene left them until a click, which then
    // still swaps them but stores nothing.
    if (!settings) {
        Engine::Debug::LogWarning("Нет компонента Settings: " + Host().Path());
        return;
    }
    // Takes the same path as a click, so the rate just read is also handed back to the settings.
    SetRateState(settings->GetFrameRateSetting());
}

void FrameRateSettingsUi::OnDestroy() {
    if (Engine::Button* b = Rate30Button.Get()) b->OnClick.RemoveListener(this, &FrameRateSettingsUi::Rate30Clicked);
    if (Engine::Button* b = Rate60Button.Get()) b->OnClick.RemoveListener(this, &FrameRateSettingsUi::Rate60Clicked);
}

void FrameRateSettingsUi::SetRateState(FrameRate state) {
    frameRate = state;
    if (Settings::Settings* s = settings.Get()) s->SetFrameRateSettings(state);
    if (Engine::Button* b = Rate30Button.Get()) b->Host().SetActive(state != FrameRate::Rate30);
    if (Engine::Button* b = Rate60Button.Get()) b->Host().SetActive(state != FrameRate::Rate60);
}

THICKET_COMPONENT(FrameRateSettingsUi)

}  // namespace Development::UI::SettingsUI
