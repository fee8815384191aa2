#pragma once
#include "Bots/BotState.h"
#include "Events/Event.h"

namespace Development::Character {
class Score;
}

namespace Development::Bots {

// The gem selection the two gem-seeking states share: the selected gem and its object (which
// BotController::GetTarget shows to other bots), and the ScoreGemPickedUp listener that forgets
// the gem once anyone has picked it up. The listener is held from Subscribe until the state
// object is destroyed, so a state holds at most one.
class GemSeeking : public BotState {
public:
    // A gem counts as reached when the bot stands this close to it.
    static constexpr float GemStoppingDistance = 0.1f;

    ~GemSeeking() override;

    Engine::SceneObject* SelectedGemObject() const { return selectedGemObject.Get(); }
    Pickups::ScoreGemPickup* SelectedGem() const { return selectedGem.Get(); }
    bool Subscribed() const { return subscribed; }

protected:
    friend class BotStateSlot;
    // A state renewed by a fresh one of its kind in the same storage (BotStateSlot::Replace)
    // leaves its listener, which names that address, to its successor: the event's list is not
    // rewritten every frame.
    void LeaveListener() { leaveListener = true; }
    void InheritListener() { subscribed = true; }

    void Subscribe();
    void Select(Pickups::ScoreGemPickup& gem);
    void OnGemPickedUp(Pickups::ScoreGemPickup* gem, Character::Score* score);

    Engine::Ref<Engine::SceneObject> selectedGemObject;
    Engine::Ref<Pickups::ScoreGemPickup> selectedGem;

private:
    bool subscribed = false;
    bool leaveListener = false;
};

}  // namespace Development::Bots
