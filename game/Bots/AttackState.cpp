#include "Bots/AttackState.h"

#include "Bots/BotController.h"
#include "Character/Character.h"
#include "Character/MockPlayerController.h"
#include "Character/ShootController.h"
#include "Weapons/Weapon.h"

namespace Development::Bots {

BotStateKind AttackState::Update() {
    selectedEnemy = Engine::Ref<Character::Character>(GetClosestEnemy(enemySearchRadius));
    if (!selectedEnemy || !controller) return BotStateKind::None;
    const Character::ShootController* shooter = controller->ShootController();
    const Weapons::Weapon* weapon = shooter ? shooter->Weapon.Get() : nullptr;
    if (!weapon || weapon->CantShoot()) return BotStateKind::None;
    if (Character::MockPlayerController* input = Input())
        if (Events::AttackEvent* attack = input->OnAttack()) attack->Invoke(true);
    return BotStateKind::None;
}

}  // namespace Development::Bots
