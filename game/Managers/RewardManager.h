#pragma once
#include "engine/core/SceneObject.h"

namespace Development::Character {
class Character;
}
namespace Development::Room {
class Room;
}
namespace Development::Settings {
class PlayerProfile;
}

namespace Development::Managers {

// Pays the player for a match when it leaves: soft coins and exp from the player character's
// kills, in-match level and time alive. The counting functions are shared with everything that
// shows or reports the reward, so what is shown, reported and paid agree.
class RewardManager : public Engine::Component {
public:
    static RewardManager* Instance() { return instance.Get(); }

    // (50 R + 50) kills + time + 30, R being level / 10 rounded half to even. Saturates at the
    // int range instead of wrapping.
    static int CountCoinsReward(int kills, int level, int time);
    // (10 R + 10) kills + 30.
    static int CountExpReward(int kills, int level);
    // Whole seconds alive as the reward counts them: rounded half to even.
    static int RewardSeconds(float lifetime);

    // Pays this character's reward into the profile: coins and exp are saved together in one
    // transaction, or neither is.
    void RewardCharacter(Character::Character& character);
    // Whether the last reward paid reached the disk (false also before any reward).
    bool LastRewardSaved() const { return lastRewardSaved; }

    void Awake() override;
    void OnDestroy() override;

private:
    void OnMatchLeft(Room::Room* room);
    Settings::PlayerProfile* Profile();

    Engine::Ref<Settings::PlayerProfile> playerProfile;
    bool registered = false;
    bool lastRewardSaved = false;
    static inline Engine::Ref<RewardManager> instance;
};

}  // namespace Development::Managers
