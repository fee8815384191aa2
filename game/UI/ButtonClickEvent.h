#pragma once
#include "UI/ButtonType.h"
#include "engine/core/SceneObject.h"

namespace Engine {
class Button;
}

namespace Development::UI {

// Next to a button: every click of it that counts (the button is interactable, active and
// enabled; by the mouse, by Enter or A on its focus, or by Button::Click) is announced on the
// hub as OnButtonClicked(button, ButtonType), so the sound manager plays its click.
class ButtonClickEvent : public Engine::Component {
public:
    UI::ButtonType ButtonType = UI::ButtonType::Simple;

    void VisitFields(Engine::FieldVisitor& v) override { v("ButtonType", ButtonType); }
    void Awake() override;
    void OnDestroy() override;

private:
    void Clicked();

    Engine::Ref<Engine::Button> button;
};

}  // namespace Development::UI
