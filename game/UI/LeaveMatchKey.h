#pragma once
#include "engine/core/SceneObject.h"

namespace Development::UI {

// Until the match has screens of its own: the "Menu" action (Escape, the gamepad's start)
// leaves the match through the game manager, which pays the reward and goes back to the menu.
class LeaveMatchKey : public Engine::Component {
public:
    void Update() override;

private:
    bool left = false;
};

}  // namespace Development::UI
