#include "UI/RespawnPanel.h"

#include <string>

#include "Character/Character.h"
#include "Character/PlayerInfo.h"
#include "Events/EventManager.h"
#include "Services/Analytics/AnalyticsManager.h"
#include "Settings/PlayerProfile.h"
#include "UI/RoomCanvas.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/NavigationScope.h"
#include "engine/ui/Text.h"

namespace Development::UI {

void RespawnPanel::VisitFields(Engine::FieldVisitor& v) {
    v("RespawnCost", RespawnCost);
    v("WatchAdsPanel", WatchAdsPanel);
    v("RespawnForHardCoinsPanel", RespawnForHardCoinsPanel);
    v("NotEnoughHardCoinsPanel", NotEnoughHardCoinsPanel);
    v("BuyButton", BuyButton);
    v("CostText", CostText);
}

using Events::EventManager;

RespawnPanel::Offer RespawnPanel::Choose(int deaths, int hardCoins, int cost) {
    if (deaths <= 1) return Offer::WatchAds;
    if (hardCoins < cost) return Offer::NotEnoughHardCoins;
    return Offer::RespawnForHardCoins;
}

// With the scene, before any character's PlayerInfo: the deaths it reads exclude the one being
// reported, so the video is offered on the first two deaths.
void RespawnPanel::Awake() {
    roomCanvas = Engine::Ref<RoomCanvas>(GetRuntime().FindObjectOfType<RoomCanvas>(true));
    EventManager::OnCharacterDead.AddListener({this, &RespawnPanel::OnCharacterDead});
}

void RespawnPanel::Start() {
    if (BuyButton) BuyButton->OnClick.AddListener(this, &RespawnPanel::BuyRespawnForHardCoins);
    if (CostText) CostText->SetText(std::to_string(RespawnCost.Value));
}

void RespawnPanel::OnDestroy() { EventManager::OnCharacterDead.RemoveListener({this, &RespawnPanel::OnCharacterDead}); }

Settings::PlayerProfile* RespawnPanel::Profile() {
    if (!playerProfile)
        playerProfile = Engine::Ref<Settings::PlayerProfile>(GetRuntime().FindObjectOfType<Settings::PlayerProfile>());
    return playerProfile.Get();
}

void RespawnPanel::OnCharacterDead(Character::Character* character, Interface::IDamageable*) {
    if (!character || !character->IsPlayer) return;
    const int deaths = character->PlayerInfo ? character->PlayerInfo->Deaths : 0;
    const Settings::PlayerProfile* profile = Profile();
    Show(Choose(deaths, profile ? profile->HardCoins() : 0, RespawnCost));
}

void RespawnPanel::Show(Offer offer) {
    // All three off first, then the one: never two at once, even for a moment.
    if (WatchAdsPanel) WatchAdsPanel->SetActive(false);
    if (RespawnForHardCoinsPanel) RespawnForHardCoinsPanel->SetActive(false);
    if (NotEnoughHardCoinsPanel) NotEnoughHardCoinsPanel->SetActive(false);
    const Engine::Ref<Engine::SceneObject>& shown = offer == Offer::WatchAds              ? WatchAdsPanel
                                                    : offer == Offer::RespawnForHardCoins ? RespawnForHardCoinsPanel
                                                                                          : NotEnoughHardCoinsPanel;
    if (shown) shown->SetActive(true);
    // Enter (or A) takes the offer shown; with nothing to buy, the way out.
    if (auto* scope = Host().GetComponent<Engine::NavigationScope>(); scope && roomCanvas) {
        Engine::Button* preferred = offer == Offer::WatchAds              ? roomCanvas->RespawnButton.Get()
                                    : offer == Offer::RespawnForHardCoins ? BuyButton.Get()
                                                                          : roomCanvas->LeaveMatchButton.Get();
        scope->DefaultButton = Engine::Ref<Engine::Button>(preferred);
        scope->LastFocus.Reset();
    }
}

void RespawnPanel::ShowWatchAds() { Show(Offer::WatchAds); }
void RespawnPanel::ShowRespawnForHardCoins() { Show(Offer::RespawnForHardCoins); }
void RespawnPanel::ShowNotEnoughHardCoins() { Show(Offer::NotEnoughHardCoins); }

// No hard coins are spent for a continue that cannot happen (the match left, the player
// already back, a second press).
void RespawnPanel::BuyRespawnForHardCoins() {
    Settings::PlayerProfile* profile = Profile();
    if (!profile || !roomCanvas || !roomCanvas->CanContinue()) return;
    if (profile->HardCoins() < RespawnCost) return;
    profile->IncreaseCoins(Settings::CoinType::Hard, -RespawnCost.Value);
    if (auto* analytics = Services::Analytics::AnalyticsManager::Instance()) analytics->ReportRespawnBought(RespawnCost.Value);
    roomCanvas->Respawn();
}

THICKET_COMPONENT(RespawnPanel)

}  // namespace Development::UI
