/*
 * Sends the bot after one gem at a time and searches again only once the selection is empty.
 */
#include "Bots/EasyMovingState.h"

#include "Pickups/ScoreGemPickup.h"

namespace Development::Bots {

void EasyMovingState::Enter(BotController& owner, Engine::SceneObject& self) {
    BotState::Enter(owner, self);
    // OnGemPickedUp then empties the selection, which is what lets Update look for the next gem.
    Subscribe();
}

BotStateKind EasyMovingState::Update() {
    if (!selectedGem) {
        Pickups::ScoreGemPickup* gem = ClosestFreeGem(false);
        if (!gem) {
            MoveToZone();
            return BotStateKind::None;
        }
        if (gem != selectedGem.Get()) Select(*gem);
    }
    const Engine::SceneObject* object = selectedGemObject.Get();
    // Aiming is left as it is.
    Move(object ? object->Position() : Engine::Vector3::Zero(), false);
    return BotStateKind::None;
}

}  // namespace Development::Bots
