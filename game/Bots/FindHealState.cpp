/*
 * Keeps a hurt bot running to the closest aid kit by renewing its own state, and hands over to
 * another moving state once health is above half or no kit is left.
 */
#include "Bots/FindHealState.h"

#include "Bots/BotController.h"
#include "Bots/IZoneManager.h"
#include "Character/Character.h"

namespace Development::Bots {

BotStateKind FindHealState::Update() {
    const Character::Character* me = character.Get();
    if (!me) return BotStateKind::None;
    // Integer half: at exactly half the bot still looks for a kit.
    if (me->GetHealth() > me->GetMaxHealth() / 2) return BotStateKind::MiddleMovingState;
    Engine::SceneObject* heal = FindClosestHeal();
    if (heal && InBattleRoyale())
        if (const IZoneManager* zone = controller->ZoneManager(); zone && !zone->ObjectInCurrentZone(*heal)) heal = nullptr;
    // Reached both when the search found no kit and when the zone check above dropped one.
    if (!heal) {
        MoveToZone();
        return BotStateKind::FindScoreGemState;
    }
    selectedHeal = Engine::Ref<Engine::SceneObject>(heal);
    SetTarget(heal->Position(), 0.0f);
    Move(heal);
    return BotStateKind::FindHealState;
}

}  // namespace Development::Bots
