#pragma once
#include "engine/core/Ref.h"
#include "engine/ui/UiBehaviour.h"
#include "engine/ui/UiEvent.h"

namespace Engine {

class Button;
class SceneObject;

// A panel in front that takes the keyboard and the gamepad: while it is active (and it is the
// frontmost one, see UiSystem::Navigate), only the buttons and sliders inside it can get the
// focus, the focus starts on DefaultButton, and the back command (Escape, the gamepad's B)
// clicks BackButton, or runs OnBack's listeners when there is no back button to click.
//
// Put one on every window, popup and end-of-match panel:
//   { "type": "NavigationScope", "DefaultButton": "Panel/Continue", "BackButton": "Panel/Close" }
class NavigationScope : public UiBehaviour {
public:
    NavigationScope() : UiBehaviour(UiKind::NavigationScope) {}
    Ref<Button> DefaultButton;
    Ref<Button> BackButton;
    // For panels whose back action is not a button of theirs.
    UiEvent<> OnBack;

    void VisitFields(FieldVisitor& v) override;

    // The widget that had the focus when this panel was last in front; it gets the focus back
    // when the panel comes to the front again (kept by the UI system).
    Ref<SceneObject> LastFocus;
};

}  // namespace Engine
