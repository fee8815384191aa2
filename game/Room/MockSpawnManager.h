#pragma once
#include "Room/ISpawnManager.h"

namespace Engine {
class Runtime;
}

namespace Development::Room {

// Spawns at a random free spawn point: one no active character is within 10 units of (or any,
// when none is free). The points are the objects tagged "SpawnPoint" when it is made; their
// marker renderers are hidden.
class MockSpawnManager : public ISpawnManager {
public:
    static constexpr float FreeRadius = 10.0f;

    explicit MockSpawnManager(Engine::Runtime& runtime);

    Character::Character* SpawnCharacter(const Engine::SceneObject& characterTemplate) override;
    Character::Character* SpawnBotCharacter(const Engine::SceneObject& characterTemplate,
                                            Bots::BotDifficulty difficulty) override;
    const std::vector<Engine::SceneObject*>& GetSpawnPoints() const override { return spawnPoints; }
    // The chosen point's position at height 0.
    Engine::Vector3 GetFreeSpawnPoint() override;

private:
    Character::Character* Spawn(const Engine::SceneObject& characterTemplate, bool bot, Bots::BotDifficulty difficulty);

    Engine::Runtime& runtime;
    std::vector<Engine::SceneObject*> spawnPoints;  // scene objects of the match scene
};

}  // namespace Development::Room
