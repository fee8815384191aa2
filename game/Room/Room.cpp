/*
 * Runs the parts of a match that its modes share. Start launches a routine that calls the mode's
 * own StartMatch and counts the game, while Update adds frame time to the lifetime of each living
 * character listed by the room manager. Without a room manager no lifetimes are counted.
 */
#include "Room/Room.h"

#include "Character/Character.h"
#include "Managers/GameManager.h"
#include "Room/RoomManager.h"
#include "engine/core/Runtime.h"

namespace Development::Room {

void Room::Awake() {
    roomManager = Engine::Ref<RoomManager>(GetRuntime().FindObjectOfType<RoomManager>());
    CharactersLifetime.clear();
}

void Room::Start() {
    StartRoutine(StartMatchAfter(0.0f));
    Managers::GameManager::IncreaseCountOfGames(GetRuntime());
}

// The match starts in a later frame, after every character of the first frame is spawned.
Engine::Routine Room::StartMatchAfter(float seconds) {
    co_await Engine::WaitForSeconds(seconds);
    StartMatch();
}

void Room::Update() {
    if (!roomManager) return;
    const float dt = GetRuntime().GetTime().DeltaTime();
    for (const auto& ref : roomManager->Characters) {
        Character::Character* c = ref.Get();
        if (!c || c->IsDead) continue;
        auto it = CharactersLifetime.find(c->InstanceId());
        // The first update that sees a character stores 0, and time is added from the next one on:
        // three updates of 0.02 s leave 0.04.
        if (it == CharactersLifetime.end())
            CharactersLifetime.emplace(c->InstanceId(), 0.0f);
        else
            it->second += dt;
    }
}

void Room::SetCharactersState(bool state) {
    if (!roomManager) return;
    for (const auto& ref : roomManager->Characters)
        if (Character::Character* c = ref.Get()) c->SetActive(state);
}

float Room::LifetimeOf(const Character::Character* character) const {
    if (!character) return 0.0f;
    const auto it = CharactersLifetime.find(character->InstanceId());
    return it == CharactersLifetime.end() ? 0.0f : it->second;
}

}  // namespace Development::Room
