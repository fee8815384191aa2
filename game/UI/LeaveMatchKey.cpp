#include "UI/LeaveMatchKey.h"

#include "Managers/GameManager.h"
#include "engine/core/Runtime.h"
#include "engine/input/InputSystem.h"

namespace Development::UI {

void LeaveMatchKey::Update() {
    if (left) return;
    const auto* input = GetRuntime().GetSystem<Engine::InputSystem>();
    if (!input || !input->HasAction("Menu") || !input->GetButtonDown("Menu")) return;
    if (auto* manager = Managers::GameManager::Instance()) {
        left = true;
        manager->ExitToMainMenu();
    }
}

THICKET_COMPONENT(LeaveMatchKey)

}  // namespace Development::UI
