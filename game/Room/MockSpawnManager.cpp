/*
 * Places player and bot characters at the tagged spawn points, preferring points with nobody near.
 * The points are collected once, in the constructor, while the characters are looked up anew for
 * each spawn. Both public spawn calls go through Spawn, which picks a point, clones the template,
 * sets the bot state and then announces the character.
 */
#include "Room/MockSpawnManager.h"

#include "Character/Character.h"
#include "Events/EventManager.h"
#include "engine/core/Runtime.h"
#include "engine/render/MeshRenderer.h"

namespace Development::Room {

MockSpawnManager::MockSpawnManager(Engine::Runtime& rt) : runtime(rt), spawnPoints(rt.FindObjectsWithTag("SpawnPoint")) {
    for (Engine::SceneObject* point : spawnPoints)
        if (auto* marker = point->GetComponent<Engine::MeshRenderer>()) marker->SetEnabled(false);
}

Engine::Vector3 MockSpawnManager::GetFreeSpawnPoint() {
    if (spawnPoints.empty()) return Engine::Vector3::Zero();
    const auto characters = runtime.FindObjectsOfType<Character::Character>();
    std::vector<Engine::SceneObject*> free;
    free.reserve(spawnPoints.size());
    for (Engine::SceneObject* point : spawnPoints) {
        const Engine::Vector3 p = point->Position();
        bool crowded = false;
        // One character at a distance of FreeRadius or less is enough to rule the point out.
        for (const Character::Character* c : characters)
            if (Engine::Vector3::Distance(c->Host().Position(), p) <= FreeRadius) {
                crowded = true;
                break;
            }
        if (!crowded) free.push_back(point);
    }
    // When every point is crowded the draw falls back to all of them, so a spawn still gets a
    // place; the pool cannot be empty after the check at the top.
    const auto& pool = free.empty() ? spawnPoints : free;
    Engine::Vector3 chosen = pool[static_cast<size_t>(runtime.GetRandom().Range(0, static_cast<int>(pool.size())))]->Position();
    // Only x and z come from the point; its own height is dropped.
    chosen.y = 0;
    return chosen;
}

Character::Character* MockSpawnManager::Spawn(const Engine::SceneObject& characterTemplate, bool bot,
                                              Bots::BotDifficulty difficulty) {
    const Engine::Vector3 point = GetFreeSpawnPoint();
    Engine::SceneObject& clone = runtime.Instantiate(characterTemplate, point, Engine::Quaternion::Identity());
    auto* character = clone.GetComponent<Character::Character>();
    if (!character) return nullptr;
    // Has to come before the event, so that listeners already see whether the character is a bot.
    character->SetBotState(bot, difficulty);
    Events::EventManager::OnPlayerSpawned.Invoke(character);
    return character;
}

Character::Character* MockSpawnManager::SpawnCharacter(const Engine::SceneObject& characterTemplate) {
    return Spawn(characterTemplate, false, Bots::BotDifficulty::Middle);
}

Character::Character* MockSpawnManager::SpawnBotCharacter(const Engine::SceneObject& characterTemplate,
                                                          Bots::BotDifficulty difficulty) {
    return Spawn(characterTemplate, true, difficulty);
}

}  // namespace Development::Room
