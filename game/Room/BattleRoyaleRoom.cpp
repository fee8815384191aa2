/*
 * Runs a match that ends when a death leaves exactly one character alive. Each death event
 * recounts the living in the room manager's list, and a count of one leads to FinishMatch, which
 * counts again because it can also be called directly.
 */
#include "Room/BattleRoyaleRoom.h"

#include "Character/Character.h"
#include "Events/EventManager.h"
#include "Room/MatchPlayer.h"
#include "Room/RoomManager.h"
#include "engine/core/Runtime.h"

namespace Development::Room {

using Events::EventManager;

void BattleRoyaleRoom::Awake() {
    Room::Awake();
    RoomMode = RoomMode::BattleRoyale;
    EventManager::OnCharacterDead.AddListener({this, &BattleRoyaleRoom::OnCharacterDead});
}

void BattleRoyaleRoom::OnDestroy() {
    EventManager::OnCharacterDead.RemoveListener({this, &BattleRoyaleRoom::OnCharacterDead});
}

void BattleRoyaleRoom::Start() {
    Room::Start();
    if (ZoneManagerPrefab) GetRuntime().Instantiate(*ZoneManagerPrefab);
}

void BattleRoyaleRoom::StartMatch() {
    EventManager::OnMatchStarted.Invoke(this);
    // Looked up after the listeners have run, so that a player character they bring in can be
    // found.
    player = Engine::Ref<Character::Character>(FindActivePlayer(GetRuntime()));
}

void BattleRoyaleRoom::OnCharacterDead(Character::Character*, Interface::IDamageable*) {
    if (!roomManager) return;
    int alive = 0;
    for (const auto& c : roomManager->Characters)
        if (c && !c->IsDead) ++alive;
    if (alive == 1) FinishMatch();
}

void BattleRoyaleRoom::FinishMatch() {
    if (IsMatchFinished) return;
    // The winner is the one survivor; a match left with several alive (or none) has none.
    Character::Character* winner = nullptr;
    if (roomManager) {
        int alive = 0;
        for (const auto& c : roomManager->Characters)
            if (c && !c->IsDead) {
                ++alive;
                // Holds the last living character seen, which is the winner only if the count ends
                // at 1.
                winner = c.Get();
            }
        if (alive != 1) winner = nullptr;
    }
    // Set before the listeners are called, so a call back into FinishMatch returns at once.
    IsMatchFinished = true;
    SetCharactersState(false);
    EventManager::OnMatchFinished.Invoke(this, winner);
}

THICKET_COMPONENT(BattleRoyaleRoom)

}  // namespace Development::Room
