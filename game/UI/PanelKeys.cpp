/*
 * Turns a key press for a panel into a click on its first usable default button or its back
 * button, and reports whether anything was clicked.
 */
#include "UI/PanelKeys.h"

#include "engine/ui/Button.h"

namespace Development::UI {

void PanelKeys::VisitFields(Engine::FieldVisitor& v) {
    v("DefaultButtons", DefaultButtons);
    v("BackButton", BackButton);
    v("Priority", Priority);
}

namespace {
// The null test comes first, so an unassigned button is skipped before anything is called on it.
bool Pressable(const Engine::Button* button) {
    return button && button->Interactable() && button->IsActiveAndEnabled();
}
}  // namespace

bool PanelKeys::PressDefault() {
    for (const auto& button : DefaultButtons)
        if (Pressable(button.Get())) {
            button->Click();
            return true;
        }
    return false;
}

bool PanelKeys::PressBack() {
    if (!Pressable(BackButton.Get())) return false;
    BackButton->Click();
    return true;
}

THICKET_COMPONENT(PanelKeys)

}  // namespace Development::UI
