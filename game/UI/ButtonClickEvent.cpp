#include "UI/ButtonClickEvent.h"

#include "Events/EventManager.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"

namespace Development::UI {

void ButtonClickEvent::Awake() {
    Engine::Button* own = GetComponent<Engine::Button>();
    if (!own) {
        Engine::Debug::LogWarning("Нет компонента Button: " + Host().Path());
        return;
    }
    button = Engine::Ref<Engine::Button>(own);
    // The button raises OnClick only for a click it accepts, so a disabled one is never heard.
    own->OnClick.AddListener(this, &ButtonClickEvent::Clicked);
}

void ButtonClickEvent::OnDestroy() {
    if (Engine::Button* own = button.Get()) own->OnClick.RemoveListener(this, &ButtonClickEvent::Clicked);
}

void ButtonClickEvent::Clicked() { Events::EventManager::OnButtonClicked.Invoke(button.Get(), ButtonType); }

THICKET_COMPONENT(ButtonClickEvent)

}  // namespace Development::UI
