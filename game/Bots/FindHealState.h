#pragma once
#include "Bots/BotState.h"

namespace Development::Bots {

// A hurt Middle or Hard bot runs for the closest aid kit; above half its health it goes back to
// fighting, and with no kit in reach it turns to gems. Renews itself every frame, so the kit is
// chosen anew each frame.
class FindHealState : public BotState {
public:
    static constexpr const char* Name = "Development::Bots::FindHealState";

    BotStateKind Update() override;
    const char* TypeName() const override { return Name; }
    Engine::SceneObject* SelectedHeal() const { return selectedHeal.Get(); }

private:
    Engine::Ref<Engine::SceneObject> selectedHeal;
};

}  // namespace Development::Bots
