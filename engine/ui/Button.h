#pragma once
#include <vector>

#include "engine/ui/UiBehaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/ui/IPointerClickHandler.h"
#include "engine/ui/IPointerDownHandler.h"
#include "engine/ui/IPointerUpHandler.h"
#include "engine/ui/PersistentCall.h"
#include "engine/ui/UiEvent.h"

namespace Engine {

class Graphic;

// A clickable widget. A click (pointer down and up over the button) on an interactable, active
// and enabled button runs the calls of the layout file (OnClickCalls), then OnClick's listeners,
// once. A button that is not interactable never fires and never looks pressed; the press still
// ends on it, so nothing under it is clicked either.
//
// The target graphic (by default the graphic on the button's own object) is tinted by the state:
// NormalColor, HighlightedColor under the mouse, PressedColor while
// held, DisabledColor when not interactable. The tint multiplies the graphic's own Color at draw
// time (components above 1 brighten it); Color itself is left alone.
class Button : public UiBehaviour, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler {
public:
    Button() : UiBehaviour(UiKind::Button) {}
    UiEvent<> OnClick;

    bool Interactable() const { return interactable; }
    void SetInteractable(bool value);

    Ref<Graphic> TargetGraphic;
    Color NormalColor = Color::White();
    Color HighlightedColor{1.15f, 1.15f, 1.15f, 1.0f};
    Color PressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color DisabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    std::vector<PersistentCall> OnClickCalls;
    // Takes the keyboard's and the gamepad's focus (UiSystem::Navigate) when interactable.
    bool Navigable = true;

    // Held down by a pointer right now (and interactable).
    bool IsPressed() const { return pressedBy != 0; }
    // Clicks the button from code, with the same rules as a pointer click.
    void Click();
    // The tint for the current state; the UI system applies it to the target graphic.
    Color CurrentTint() const;
    Graphic* ResolvedTargetGraphic() const;
    // Under the mouse; the UI system keeps it.
    bool IsHighlighted() const { return highlighted; }
    void SetHighlighted(bool value) { highlighted = value; }

    void VisitFields(FieldVisitor& v) override;
    void Start() override;
    void OnDisable() override;
    void OnPointerDown(const PointerEventData& eventData) override;
    void OnPointerUp(const PointerEventData& eventData) override;
    void OnPointerClick(const PointerEventData& eventData) override;

private:
    bool interactable = true;
    int pressedBy = 0;  // number of pointers holding it
    bool highlighted = false;
};

}  // namespace Engine
