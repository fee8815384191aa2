#pragma once
#include <vector>

#include "engine/core/SceneObject.h"

namespace Development::Character {
class Character;
}
namespace Development::Interface {
class IDamageable;
}
namespace Development::Managers {
class GameManager;
}

namespace Development::Room {

class RoomManager;

// Present in every match: arms the player when it is first spawned, brings dead bots back after
// a random delay (not in Battle Royale), and offers the respawn routine the match screens run
// when the player continues after a death.
class RespawnManager : public Engine::Component {
public:
    // Its first frame must come before the room manager's, which spawns the player: the player's
    // spawn announcement must find this manager listening, or the player starts unarmed.
    static constexpr int ExecutionOrder = -100;
    // Nobody else may stand this close (world units, inclusive) to a respawn point.
    static constexpr float CrowdRadius = 5.0f;

    float MinBotRespawnSeconds = 3;  // scaled seconds
    float MaxBotRespawnSeconds = 6;
    float BotRespawnRadius = 12;  // world units: no bot comes back this close to the living player

    // The respawn routine for the caller to run: waits `delay` scaled seconds, then places the
    // character at a free spawn point (retrying every second while none is free), unless the
    // match has finished by then.
    Engine::Routine Respawn(Character::Character* character, float delay);
    // The free point for respawning `character` among `points`: the last one, in their order, that
    // nobody crowds. Null when every point is crowded.
    Engine::SceneObject* FindFreeSpawnPoint(const Character::Character& character,
                                            const std::vector<Engine::SceneObject*>& points) const;

    void VisitFields(Engine::FieldVisitor& v) override {
        v("MinBotRespawnSeconds", MinBotRespawnSeconds);
        v("MaxBotRespawnSeconds", MaxBotRespawnSeconds);
        v("BotRespawnRadius", BotRespawnRadius);
    }
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void OnPlayerSpawned(Character::Character* character);
    void OnCharacterDead(Character::Character* character, Interface::IDamageable* damageable);

    Engine::Ref<Managers::GameManager> gameManager;
    Engine::Ref<RoomManager> roomManager;
    bool listening = false;
};

}  // namespace Development::Room
