/*
 * Runs the gem hunt of a bot that has nothing to fight. Each update first looks for a reason to
 * fight, then tries to fill an empty selection with a gem inside the current zone, and finally
 * walks to the selected gem's object. Without a zone manager the zone checks are skipped.
 */
#include "Bots/FindScoreGemState.h"

#include "Bots/BotController.h"
#include "Bots/IZoneManager.h"
#include "Character/ShootController.h"
#include "Pickups/ScoreGemPickup.h"
#include "Weapons/Weapon.h"

namespace Development::Bots {

void FindScoreGemState::Enter(BotController& owner, Engine::SceneObject& self) {
    BotState::Enter(owner, self);
    shootController = Engine::Ref<Character::ShootController>(owner.ShootController());
    Subscribe();
}

BotStateKind FindScoreGemState::Update() {
    const Character::ShootController* shooter = shootController.Get();
    const Weapons::Weapon* weapon = shooter ? shooter->Weapon.Get() : nullptr;
    // The enemy search runs only when the weapon can shoot; an unarmed or blocked bot keeps
    // collecting even beside an enemy.
    if (weapon && !weapon->CantShoot() && GetClosestEnemy(enemySearchRadius)) return BotStateKind::MiddleMovingState;

    const IZoneManager* zone = controller ? controller->ZoneManager() : nullptr;
    if (!selectedGem) {
        Pickups::ScoreGemPickup* gem = ClosestFreeGem(true);
        if (!gem) {
            MoveToZone();
            FreeMove();
            return BotStateKind::FindScoreGemState;
        }
        // A gem outside the zone is dropped before it can be selected.
        if (zone && !zone->ObjectInCurrentZone(gem->Host())) gem = nullptr;
        if (gem && gem != selectedGem.Get()) Select(*gem);
    }
    if (selectedGem && zone && !zone->ObjectInCurrentZone(selectedGem->Host())) selectedGem.Reset();

    Engine::SceneObject* object = selectedGemObject.Get();
    if (!object) return BotStateKind::FindScoreGemState;  // the only gem lay outside the zone
    SetTarget(object->Position(), GemStoppingDistance);
    Move(object);
    return BotStateKind::FindScoreGemState;
}

}  // namespace Development::Bots
