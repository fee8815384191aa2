#pragma once
#include "engine/core/SceneObject.h"

namespace Engine {
class Text;
}
namespace Development::Character {
class Character;
}
namespace Development::Room {
class RoomManager;
}
namespace Development::Settings {
class PlayerProfile;
}

namespace Development::UI {

class LevelPanelUi;

// The reward of the match counted up on the statistics panel: "+coins" and "+exp", while the
// profile level bar fills toward the new total. The stored total is already final when the
// panel opens (the reward was paid as the match was left); the count-up only animates what is
// shown, so leaving in the middle loses nothing and no step writes to the store.
class RewardUi : public Engine::Component {
public:
    // Scaled seconds between two steps of the count-up (each step takes at least a frame).
    static constexpr float StepSeconds = 0.015f;

    Engine::Ref<Engine::Text> SoftCoinText;
    Engine::Ref<Engine::Text> LevelText;
    int RewardMultiplier = 2;  // the figures shown after the doubling
    Engine::Ref<LevelPanelUi> LevelPanel;  // the profile level bar that fills with the count-up

    void UpdateReward(Character::Character& character);
    // Counts up from +0 to these figures while the level bar fills by `exp` up to the stored total.
    void StartCountUp(int coins, int exp);
    // Pays one more reward (once per panel) and counts up to the multiplied figures.
    void MultiplyExpAndCoins();

    // The step of a count-up to `figure`: a hundredth of it, cut toward zero, but at least 1.
    static int StepOf(int figure);
    int CoinsReward() const { return coinsReward; }
    int ExpReward() const { return expReward; }
    bool IsCounting() const { return counting; }

    void VisitFields(Engine::FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    Engine::Routine CountUp(int coins, int exp);
    void StopCountUp();
    void ShowFigures(int coins, int exp);
    Settings::PlayerProfile* Profile();

    Engine::Ref<Character::Character> player;
    Engine::Ref<Room::RoomManager> roomManager;
    Engine::Ref<Settings::PlayerProfile> playerProfile;
    Engine::RoutineHandle countUp;
    int playerExp = 0;  // the stored total the running count-up fills toward
    int coinsReward = 0;
    int expReward = 0;
    bool multiplied = false;
    bool counting = false;
};

}  // namespace Development::UI
