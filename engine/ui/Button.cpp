/*
 * Turns pointer events into presses, tints and clicks. The down and up handlers keep the count
 * that CurrentTint reads, while pointer clicks and clicks from code both end in Click.
 */
#include "engine/ui/Button.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiActions.h"

namespace Engine {

void Button::VisitFields(FieldVisitor& v) {
    v("Interactable", interactable);
    v("TargetGraphic", TargetGraphic);
    v("NormalColor", NormalColor);
    v("HighlightedColor", HighlightedColor);
    v("PressedColor", PressedColor);
    v("DisabledColor", DisabledColor);
    v("OnClickCalls", OnClickCalls);
    v("Navigable", Navigable);
}

void Button::SetInteractable(bool value) {
    interactable = value;
    // Forgets the held pointers, so the button does not look pressed when it becomes interactable
    // again.
    if (!value) pressedBy = 0;
}

Graphic* Button::ResolvedTargetGraphic() const {
    if (Graphic* g = TargetGraphic.Get()) return g;
    return Host().GetComponent<Graphic>();
}

// The order of the tests is the priority: disabled, then pressed, then highlighted.
Color Button::CurrentTint() const {
    if (!interactable) return DisabledColor;
    if (pressedBy > 0) return PressedColor;
    return highlighted ? HighlightedColor : NormalColor;
}

void Button::Start() {
    // A layout that names a method nobody registered is reported once, when the button starts,
    // instead of failing silently at the first click.
    for (const PersistentCall& call : OnClickCalls)
        if (!UiActions::IsRegistered(call.Component, call.Method))
            Debug::LogError(Host().Path() + ": the button calls " + call.Component + "." + call.Method +
                            ", which is not a UI action");
}

void Button::OnDisable() {
    pressedBy = 0;
    highlighted = false;
}

void Button::OnPointerDown(const PointerEventData&) {
    if (interactable) ++pressedBy;
}

void Button::OnPointerUp(const PointerEventData&) {
    // An up can arrive after SetInteractable(false) has cleared the count; without the test it
    // would reach -1 and IsPressed would report true.
    if (pressedBy > 0) --pressedBy;
}

void Button::OnPointerClick(const PointerEventData& eventData) {
    if (eventData.Button != MouseButton::Left) return;
    Click();
}

void Button::Click() {
    // Tested once, before the calls: one that makes the button non-interactable does not stop the
    // later calls or OnClick.
    if (!interactable || !IsActiveAndEnabled()) return;
    if (!OnClickCalls.empty()) {
        const std::string caller = Host().Path();
        for (const PersistentCall& call : OnClickCalls) UiActions::Invoke(call, caller);
    }
    OnClick.Invoke();
}

THICKET_COMPONENT(Button)

}  // namespace Engine
