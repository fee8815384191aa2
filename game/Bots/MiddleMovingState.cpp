#include "Bots/MiddleMovingState.h"

#include "Bots/BotController.h"
#include "Character/Character.h"
#include "Character/ShootController.h"

namespace Development::Bots {

void MiddleMovingState::Enter(BotController& owner, Engine::SceneObject& self) {
    BotState::Enter(owner, self);
    if (!shootController) shootController = Engine::Ref<Character::ShootController>(owner.ShootController());
}

BotStateKind MiddleMovingState::Update() {
    const Character::Character* me = character.Get();
    if (!me) return BotStateKind::None;
    // One gathering over the whole search radius serves both searches below (the nearest in
    // reach is the nearest close one, when there is a close one), and both read the same lane.
    GatherEnemies(enemySearchRadius);
    target = Engine::Ref<Character::Character>(GetClosestEnemy(CloseEnemyRadius));
    // The kits are looked over only where a kit in reach decides what the bot does.
    bool chaseClose = false;
    if (const Character::Character* close = target.Get()) {
        // A much stronger enemy at close range: heal when a kit is near, else fight it.
        if (static_cast<float>(close->GetHealth()) * 0.5f > static_cast<float>(me->GetHealth())) {
            if (FindClosestHeal()) return BotStateKind::FindHealState;
            chaseClose = true;
        }
    } else if (me->GetHealth() < me->GetMaxHealth() && FindClosestHeal()) {
        return BotStateKind::FindHealState;
    }
    if (!chaseClose) {
        target = Engine::Ref<Character::Character>(GetClosestEnemy(enemySearchRadius));
        if (!target) return BotStateKind::FindScoreGemState;
    }
    Character::Character* chased = target.Get();
    SetTarget(chased->Host().Position(), stoppingDistInFrontEnemy);
    Move(&chased->Host());
    return BotStateKind::MiddleMovingState;
}

}  // namespace Development::Bots
