#pragma once
#include <vector>

#include "Bots/BotDifficulty.h"
#include "engine/math/Vector3.h"

namespace Engine {
class SceneObject;
}
namespace Development::Character {
class Character;
}

namespace Development::Room {

// Places the characters of a match.
class ISpawnManager {
public:
    virtual ~ISpawnManager() = default;
    // Clones a character template as the player.
    virtual Character::Character* SpawnCharacter(const Engine::SceneObject& characterTemplate) = 0;
    virtual Character::Character* SpawnBotCharacter(const Engine::SceneObject& characterTemplate,
                                                    Bots::BotDifficulty difficulty) = 0;
    virtual const std::vector<Engine::SceneObject*>& GetSpawnPoints() const = 0;
    virtual Engine::Vector3 GetFreeSpawnPoint() = 0;
};

}  // namespace Development::Room
