#pragma once
#include <vector>

#include "engine/core/SceneObject.h"

namespace Engine {
class Button;
}

namespace Development::UI {

// What the keyboard and the gamepad do on one panel while it is the one in front: Enter (or A)
// presses the first of DefaultButtons that is shown and can be pressed, Esc (or B) presses
// BackButton. Of several panels shown at once, the one of the highest Priority is in front.
// The match screens (RoomCanvas) hand the keys to it.
class PanelKeys : public Engine::Component {
public:
    std::vector<Engine::Ref<Engine::Button>> DefaultButtons;
    Engine::Ref<Engine::Button> BackButton;
    int Priority = 0;

    // Presses the default button; false when none is shown and interactable.
    bool PressDefault();
    // Presses the back button; false when there is none to press.
    bool PressBack();

    void VisitFields(Engine::FieldVisitor& v) override;
};

}  // namespace Development::UI
