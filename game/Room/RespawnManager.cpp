/*
 * Arms a newly spawned player and puts dead characters back at a free spawn point. Awake looks up
 * the two managers, Start subscribes to the death and spawn events, and OnDestroy takes the
 * subscriptions back. A bot's death outside Battle Royale starts the Respawn routine, which waits,
 * asks FindFreeSpawnPoint until a point is free, and then moves the character unless the match is
 * over.
 */
#include "Room/RespawnManager.h"

#include <algorithm>

#include "Character/Character.h"
#include "Character/ShootController.h"
#include "Events/EventManager.h"
#include "Managers/GameManager.h"
#include "Room/Room.h"
#include "Room/RoomManager.h"
#include "UI/CanvasAboveCharacter.h"
#include "Weapons/IWeaponRepository.h"
#include "Weapons/Weapon.h"
#include "engine/core/Runtime.h"

namespace Development::Room {

using Events::EventManager;

void RespawnManager::Awake() {
    gameManager = Engine::Ref<Managers::GameManager>(Managers::GameManager::Instance());
    roomManager = Engine::Ref<RoomManager>(GetRuntime().FindObjectOfType<RoomManager>());
}

void RespawnManager::Start() {
    listening = true;
    EventManager::OnCharacterDead.AddListener({this, &RespawnManager::OnCharacterDead});
    EventManager::OnPlayerSpawned.AddListener({this, &RespawnManager::OnPlayerSpawned});
}

void RespawnManager::OnDestroy() {
    // Start may not have run yet, so listeners are removed only if they were added.
    if (!listening) return;
    EventManager::OnCharacterDead.RemoveListener({this, &RespawnManager::OnCharacterDead});
    EventManager::OnPlayerSpawned.RemoveListener({this, &RespawnManager::OnPlayerSpawned});
}

// A respawned player still holds its weapon and is left alone.
void RespawnManager::OnPlayerSpawned(Character::Character* character) {
    if (!character || !character->IsPlayer || !character->ShootController || character->ShootController->Weapon) return;
    if (!gameManager) return;
    Weapons::IWeaponRepository& catalogue = gameManager->WeaponRepository();
    Weapons::Weapon* weapon = catalogue.GetSelectedWeapon();
    // With nothing selected, the first weapon of the catalogue is used; an empty catalogue leaves
    // the player unarmed.
    if (!weapon && !catalogue.Weapons().empty()) weapon = catalogue.Weapons().front();
    if (weapon) character->ShootController->SetWeapon(weapon);
}

void RespawnManager::OnCharacterDead(Character::Character* character, Interface::IDamageable*) {
    if (!character || character->IsPlayer) return;
    // Without a game manager the mode is unknown and the bot still comes back.
    if (gameManager && gameManager->SelectedRoomMode == RoomMode::BattleRoyale) return;
    const float delay = GetRuntime().GetRandom().Range(MinBotRespawnSeconds, MaxBotRespawnSeconds);
    StartRoutine(Respawn(character, delay));
}

Engine::Routine RespawnManager::Respawn(Character::Character* character, float delay) {
    // The routine may run on another component (the match screens'): everything it holds is
    // weak and checked after every wait.
    const Engine::Ref<RespawnManager> self(this);
    const Engine::Ref<Character::Character> target(character);
    co_await Engine::WaitForSeconds(delay);
    // The manager must be tested before going on, because GetRuntime() below is called on it.
    if (!self || !target) co_return;
    std::vector<Engine::Ref<Engine::SceneObject>> points;
    for (Engine::SceneObject* point : GetRuntime().FindObjectsWithTag("SpawnPoint")) points.emplace_back(point);
    std::vector<Engine::SceneObject*> live;
    Engine::SceneObject* chosen = nullptr;
    for (;;) {
        // Rebuilt on every pass: a point destroyed during a wait drops out, and the raw pointers
        // are used before the next wait.
        live.clear();
        for (const auto& p : points)
            if (p) live.push_back(p.Get());
        chosen = FindFreeSpawnPoint(*target, live);
        if (chosen) break;
        co_await Engine::WaitForSeconds(1.0f);
        if (!self || !target) co_return;
    }
    // Checked after the last wait, since the match can finish during the delay or while all points
    // were crowded.
    if (roomManager)
        if (Room* room = roomManager->CurrentRoom(); room && room->IsMatchFinished) co_return;
    target->Respawn(chosen->Position());
    if (target->CanvasAboveCharacter) target->CanvasAboveCharacter->SetCanvasState(true);
}

Engine::SceneObject* RespawnManager::FindFreeSpawnPoint(const Character::Character& character,
                                                        const std::vector<Engine::SceneObject*>& points) const {
    Engine::SceneObject* result = nullptr;
    // Without a room manager there is no grid, so no point counts as occupied and the last one is
    // returned.
    RoomManager* rooms = roomManager.Get();
    // Only the characters the room's grid finds near a point can stand within either radius of
    // it (the grid is of the ground plane; the distance measured here is never shorter).
    const Character::CharacterGrid* grid = rooms ? &rooms->Grid() : nullptr;
    // One search covers both radii: with the default values, max(12, 5) gives 12.
    const float reach = std::max(BotRespawnRadius, CrowdRadius);
    for (Engine::SceneObject* point : points) {
        const Engine::Vector3 p = point->Position();
        bool occupied = false;
        if (grid)
            grid->ForEachNear(rooms->Characters, p, reach, [&](size_t, const Character::Character* other) {
                // Returning ends only this visit, so `occupied` also skips the work for the
                // characters still to come.
                if (occupied || !other || other->IsDead || other == &character) return;
                const float distance = Engine::Vector3::Distance(other->Host().Position(), p);
                // A bot's point 8 units from the living player is refused (8 <= 12), but one 8
                // units from another bot is accepted (8 > 5).
                const float radius = !character.IsPlayer && other->IsPlayer ? BotRespawnRadius : CrowdRadius;
                if (distance <= radius) occupied = true;
            });
        if (!occupied) result = point;
    }
    return result;
}

THICKET_COMPONENT(RespawnManager)

}  // namespace Development::Room
