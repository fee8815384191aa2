#include "Bots/Autoplay.h"

#include "Bots/AutoplayController.h"
#include "Character/Character.h"
#include "Managers/GameManager.h"
#include "Room/RespawnManager.h"
#include "UI/RoomCanvas.h"
#include "engine/core/Runtime.h"

namespace Development::Bots {

using Events::EventManager;

Autoplay::Autoplay(Engine::Runtime& runtime)
    : spawned([](Character::Character* c) {
          if (c && c->IsPlayer && !c->GetComponent<AutoplayController>()) c->Host().AddComponent<AutoplayController>();
      }),
      dead([&runtime](Character::Character* c, Interface::IDamageable*) {
          if (!c || !c->IsPlayer) return;
          const auto* game = Managers::GameManager::Instance();
          if (!game || game->SelectedRoomMode != Room::RoomMode::Deathmatch) return;
          // Through the match screens, as a continue is granted; a scene without them (a test
          // arena) brings the player back directly.
          // The delayed call is a routine of the screens themselves: it ends with them.
          if (auto* screens = runtime.FindObjectOfType<UI::RoomCanvas>()) {
              screens->CallAfter(ContinueSeconds, [screens] { screens->Respawn(); });
          } else if (auto* respawn = runtime.FindObjectOfType<Room::RespawnManager>()) {
              respawn->StartRoutine(respawn->Respawn(c, ContinueSeconds));
          }
      }) {
    EventManager::OnPlayerSpawned.AddListener(spawned);
    EventManager::OnCharacterDead.AddListener(dead);
}

Autoplay::~Autoplay() {
    EventManager::OnPlayerSpawned.RemoveListener(spawned);
    EventManager::OnCharacterDead.RemoveListener(dead);
}

}  // namespace Development::Bots
