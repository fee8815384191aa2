/*
 * Runs a match with no end condition of its own: FinishMatch has to be called from outside, and it
 * reports as winner the character that StartMatch stored, or null without one.
 */
#include "Room/DeathmatchRoom.h"

#include "Character/Character.h"
#include "Events/EventManager.h"
#include "Room/MatchPlayer.h"

namespace Development::Room {

void DeathmatchRoom::Awake() {
    Room::Awake();
    RoomMode = RoomMode::Deathmatch;
}

void DeathmatchRoom::StartMatch() {
    Events::EventManager::OnMatchStarted.Invoke(this);
    player = Engine::Ref<Character::Character>(FindActivePlayer(GetRuntime()));
}

void DeathmatchRoom::FinishMatch() {
    if (IsMatchFinished) return;
    IsMatchFinished = true;
    SetCharactersState(false);
    Events::EventManager::OnMatchFinished.Invoke(this, player.Get());
}

THICKET_COMPONENT(DeathmatchRoom)

}  // namespace Development::Room
