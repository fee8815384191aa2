#include "Bots/Autoplay.h"

#include "Bots/AutoplayController.h"
#include "Character/Character.h"
#include "Managers/GameManager.h"
#include "Room/RespawnManager.h"
#include "UI/AdLoadingPanel.h"
#include "UI/RoomCanvas.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/core/Runtime.h"

namespace Development::Bots {

using Events::EventManager;

// The video offer is taken when it is the one shown (the hard-coin offers are left alone: the
// countdown then ends the match). Waiting for a video that does not come is given up after
// GiveUpSeconds, which restarts the countdown.
void Autoplay::TakeVideoOffer(UI::RoomCanvas& screens) {
    Engine::Button* offer = screens.RespawnButton.Get();
    if (!offer || !offer->IsActiveAndEnabled() || !screens.CanContinue()) return;
    offer->Click();
    screens.CallAfter(GiveUpSeconds, [&screens] {
        UI::AdLoadingPanel* panel = screens.Panel.Get();
        if (panel && panel->IsOpen() && panel->CloseAdButton) panel->CloseAdButton->Click();
    });
}

Autoplay::Autoplay(Engine::Runtime& runtime)
    : spawned([](Character::Character* c) {
          if (c && c->IsPlayer && !c->GetComponent<AutoplayController>()) c->Host().AddComponent<AutoplayController>();
      }),
      dead([&runtime](Character::Character* c, Interface::IDamageable*) {
          if (!c || !c->IsPlayer) return;
          const auto* game = Managers::GameManager::Instance();
          if (!game || game->SelectedRoomMode != Room::RoomMode::Deathmatch) return;
          // Through the match screens, as a player would: the video offer of the game-over
          // panel, a moment after it shows. A scene without them (a test arena) brings the
          // player back directly. The delayed calls are routines of the screens: they end
          // with them.
          if (auto* screens = runtime.FindObjectOfType<UI::RoomCanvas>()) {
              screens->CallAfter(screens->GameOverPanelDelay + ThinkSeconds, [screens] { TakeVideoOffer(*screens); });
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
