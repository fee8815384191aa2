/*
 * Polls the menu action every frame and, on the first press that finds a game manager, marks the
 * player as leaving and asks for the exit.
 */
#include "UI/LeaveMatchKey.h"

#include "Character/Character.h"
#include "Managers/GameManager.h"
#include "Room/MatchPlayer.h"
#include "engine/core/Runtime.h"
#include "engine/input/InputSystem.h"

namespace Development::UI {

void LeaveMatchKey::Update() {
    if (left) return;
    const auto* input = GetRuntime().GetSystem<Engine::InputSystem>();
    if (!input || !input->HasAction("Menu") || !input->GetButtonDown("Menu")) return;
    if (auto* manager = Managers::GameManager::Instance()) {
        // Set only once a manager exists, so a press without one can be repeated.
        left = true;
        // Abandoned, not played out: the battle finish reports it so.
        if (Character::Character* player = Room::FindActivePlayer(GetRuntime())) player->LeaveType = "leave";
        manager->ExitToMainMenu();
    }
}

THICKET_COMPONENT(LeaveMatchKey)

}  // namespace Development::UI
