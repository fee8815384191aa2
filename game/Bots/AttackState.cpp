#include "Bots/AttackState.h"

#include "Bots/BotController.h"
#include "Character/Character.h"
#include "Character/MockPlayerController.h"
#include "Character/ShootController.h"
#include "Weapons/Weapon.h"

namespace Development::Bots {

BotStateKind AttackState::Update() {
    selectedEnemy.Reset();
    if (!controller) return BotStateKind::None;
    const Character::ShootController* shooter = controller->ShootController();
    const Weapons::Weapon* weapon = shooter ? shooter->Weapon.Get() : nullptr;
    if (!weapon || weapon->CantShoot()) {
        // Whom it would fire at does not matter now: the lane is left to the moving state, which
        // may not need it. The candidates are gathered all the same, so that the moving state's
        // searches cast the lane this search would have cast.
        GatherEnemies(enemySearchRadius);
        return BotStateKind::None;
    }
    selectedEnemy = Engine::Ref<Character::Character>(GetClosestEnemy(enemySearchRadius));
    if (!selectedEnemy) return BotStateKind::None;
    if (Character::MockPlayerController* input = Input())
        if (Events::AttackEvent* attack = input->OnAttack()) attack->Invoke(true);
    return BotStateKind::None;
}

}  // namespace Development::Bots
