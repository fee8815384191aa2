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
    // Whom it would fire at does not matter now: the search and the lane are left to the moving
    // state, which most often needs neither (a gem seeker looks for enemies only once it can shoot).
    if (!weapon || weapon->CantShoot()) return BotStateKind::None;
    selectedEnemy = Engine::Ref<Character::Character>(GetClosestEnemy(enemySearchRadius));
    if (!selectedEnemy) return BotStateKind::None;
    if (Character::MockPlayerController* input = Input())
        if (Events::AttackEvent* attack = input->OnAttack()) attack->Invoke(true);
    return BotStateKind::None;
}

}  // namespace Development::Bots
