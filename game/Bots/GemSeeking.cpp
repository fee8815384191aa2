/*
 * Remembers the gem a bot is heading for and clears it when a pickup event names that gem.
 */
#include "Bots/GemSeeking.h"

#include "Events/EventManager.h"
#include "Pickups/ScoreGemPickup.h"

namespace Development::Bots {

using Events::EventManager;

GemSeeking::~GemSeeking() {
    // The listener holds this object's address, so it must go before the object does, unless a
    // successor at that address takes it over.
    if (subscribed && !leaveListener) EventManager::ScoreGemPickedUp.RemoveListener({this, &GemSeeking::OnGemPickedUp});
}

void GemSeeking::Subscribe() {
    if (subscribed) return;
    EventManager::ScoreGemPickedUp.AddListener({this, &GemSeeking::OnGemPickedUp});
    subscribed = true;
}

void GemSeeking::Select(Pickups::ScoreGemPickup& gem) {
    SetTarget(gem.Host().Position(), GemStoppingDistance);
    selectedGem = Engine::Ref<Pickups::ScoreGemPickup>(&gem);
    selectedGemObject = Engine::Ref<Engine::SceneObject>(&gem.Host());
}

void GemSeeking::OnGemPickedUp(Pickups::ScoreGemPickup* gem, Character::Score*) {
    if (!gem || gem != selectedGem.Get()) return;
    selectedGem.Reset();
    selectedGemObject.Reset();
}

}  // namespace Development::Bots
