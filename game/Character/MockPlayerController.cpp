/*
 * Binds a bot's input holder to the bot's shooting controller, if it has one, then announces it;
 * the attack event already exists by then.
 */
#include "Character/MockPlayerController.h"

#include "Character/ShootController.h"
#include "engine/core/SceneObject.h"

namespace Development::Character {

MockPlayerController::MockPlayerController(Engine::SceneObject& bot) : onAttack(std::make_unique<Events::AttackEvent>()) {
    if (auto* shooter = bot.GetComponent<ShootController>()) shooter->SetPlayerController(this);
    Events::EventManager::OnControllerInited.Invoke(this);
}

}  // namespace Development::Character
