/*
 * Two interface components that offer coins for a watched advertisement. Each frame both ask
 * AdsDateTimeManager for the time left and show either a countdown or the offer. A click shows a
 * ready advertisement through AdsComponent, or hands the reward callback to a waiting panel. Coins
 * are paid only in that callback, which calls GrantAdReward, reports the amount and redraws the
 * lock. CurrencyForAds lets the counter count on, while GetCoinsPanel cycles it.
 */
#include "Ads/CoinsForAdsPanels.h"

#include <cmath>

#include <fmt/format.h>

#include "Ads/AdPlacements.h"
#include "Ads/AdsComponent.h"
#include "Ads/AdsDateTimeManager.h"
#include "Services/Analytics/AnalyticsManager.h"
#include "UI/AdLoadingPanel.h"
#include "UI/MainMenu/MenuPanels.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Development::Ads {

namespace {

using Settings::CoinType;

constexpr const char* WatchAdsText = "watch ads";

// The same strings as MenuHardCoins and MenuSoftCoins in AdPlacements, whose Purpose compares them
// by value, so a change is needed in both places.
const char* PlacementOf(CoinType type) { return type == CoinType::Hard ? "main_menu_hard" : "main_menu_soft"; }

// Searches the scene only while the cached reference is empty. A search that finds nothing is
// repeated at the next call, so a manager created later is still picked up.
AdsDateTimeManager* FindManager(Engine::Runtime& runtime, Engine::Ref<AdsDateTimeManager>& cached) {
    if (!cached) cached = Engine::Ref<AdsDateTimeManager>(runtime.FindObjectOfType<AdsDateTimeManager>());
    return cached.Get();
}

void Paid(CoinType type, int coins) {
    if (auto* analytics = Services::Analytics::AnalyticsManager::Instance()) analytics->ReportCoinsForAds(type, coins);
}

// Whole seconds left as shown (cut), or -1 when unlocked.
int ShownSeconds(double secondsLeft) { return secondsLeft > 0 ? static_cast<int>(std::floor(secondsLeft)) : -1; }

}  // namespace

// ---- CurrencyForAds ----

void CurrencyForAds::VisitFields(Engine::FieldVisitor& v) {
    v("Currency", Currency);
    v("buttonText", buttonText);
    v("exclamation", exclamation);
    v("RewardValueText", RewardValueText);
    v("WatchButton", WatchButton);
}

AdsDateTimeManager* CurrencyForAds::Manager() const {
    // The const_cast lets const callers such as IsAvailable fill the cache; it changes nothing
    // else.
    return FindManager(GetRuntime(), const_cast<Engine::Ref<AdsDateTimeManager>&>(adsDateTimeManager));
}

void CurrencyForAds::Start() {
    // The amount is read once here, so a reward that changes later is not shown until the
    // component starts again.
    if (AdsDateTimeManager* manager = Manager(); manager && RewardValueText)
        RewardValueText->SetText(fmt::format("+{}", manager->Reward(Currency)));
    if (WatchButton) WatchButton->OnClick.AddListener(this, &CurrencyForAds::WatchAds);
    SetAvailability(IsAvailable());
}

void CurrencyForAds::OnDestroy() {
    // Pairs with the AddListener in Start, so the button does not keep a listener on a destroyed
    // component.
    if (WatchButton) WatchButton->OnClick.RemoveListener(this, &CurrencyForAds::WatchAds);
}

bool CurrencyForAds::IsAvailable() const {
    const AdsDateTimeManager* manager = Manager();
    // No record, or a type other than the two: locked.
    return manager && manager->Record() && (Currency == CoinType::Soft || Currency == CoinType::Hard) &&
           manager->IsAvailable(Currency);
}

void CurrencyForAds::Update() { SetAvailability(IsAvailable()); }

void CurrencyForAds::SetAvailability(bool available) {
    const AdsDateTimeManager* manager = Manager();
    // -1 marks the unlocked state. A locked 12.7 seconds gives 12, and a lock that runs out
    // between the two readings gives 0, not -1, so it is not mistaken for the offer.
    const int seconds = available || !manager ? -1 : std::max(0, ShownSeconds(manager->SecondsLeft(Currency)));
    // Runs every frame, so the mark and the button are set only when their state really changes.
    if (exclamation && exclamation->Host().ActiveSelf() != available) exclamation->Host().SetActive(available);
    if (WatchButton && WatchButton->Interactable() != available) WatchButton->SetInteractable(available);
    // The text is rebuilt once per shown second, not once per frame. An empty label is filled even
    // when the number matches.
    if (seconds == shownSeconds && buttonText && !buttonText->GetText().empty()) return;
    shownSeconds = seconds;
    if (buttonText)
        buttonText->SetText(available ? std::string(WatchAdsText) : AdsDateTimeManager::FormatTimeLeft(manager ? manager->SecondsLeft(Currency) : 0));
}

void CurrencyForAds::WatchAds() {
    // Checked again at the click, because the button's state dates from the last update.
    if (!IsAvailable()) return;
    auto* ads = AdsComponent::Instance();
    if (!ads) return;
    const std::string placement = PlacementOf(Currency);
    // This call also reports the availability to analytics, so it is made once per click.
    if (ads->IsRewardedAdReady(placement)) {
        ads->ShowingRewardedAd(placement, WeakAction(this, &CurrencyForAds::Rewarded));
        return;
    }
    // The menu's waiting panel holds the request until an advertisement loads; its close
    // button and Esc end it.
    auto* menu = UI::MainMenuUi::Instance();
    // Nothing is paid here. The same callback is handed over as for a direct show, so both ways
    // end in Rewarded.
    if (menu) menu->ShowAdLoadingPanel(placement, WeakAction(this, &CurrencyForAds::Rewarded));
}

void CurrencyForAds::Rewarded() {
    AdsDateTimeManager* manager = Manager();
    if (!manager) return;
    // GrantAdReward runs first and returns the coins paid, and that amount is what analytics
    // receive. With CountOn a counter of 3 becomes 4, where Cycle would return to 1.
    Paid(Currency, manager->GrantAdReward(Currency, AdsDateTimeManager::CounterRule::CountOn));
    // Locks the button at once instead of waiting for the next Update, now that the unlock moment
    // has moved.
    SetAvailability(IsAvailable());
}

// ---- GetCoinsPanel ----

void GetCoinsPanel::VisitFields(Engine::FieldVisitor& v) {
    v("GetCoinsForAdsButton", GetCoinsForAdsButton);
    v("LoadingPanel", LoadingPanel);
    v("CurrentDuration", CurrentDuration);
    v("RewardText", RewardText);
    v("Type", Type);
}

AdsDateTimeManager* GetCoinsPanel::Manager() const {
    return FindManager(GetRuntime(), const_cast<Engine::Ref<AdsDateTimeManager>&>(adsDateTimeManager));
}

void GetCoinsPanel::Start() {
    if (AdsDateTimeManager* manager = Manager(); manager && RewardText) RewardText->SetText(fmt::format("+{}", manager->Reward(Type)));
    ShowState();
}

void GetCoinsPanel::OnEnable() {
    // The flag keeps the listener from being added twice. Without a button it stays false, so a
    // later enable tries again.
    if (listening || !GetCoinsForAdsButton) return;
    listening = true;
    GetCoinsForAdsButton->OnClick.AddListener(this, &GetCoinsPanel::Clicked);
}

void GetCoinsPanel::OnDisable() {
    if (listening && GetCoinsForAdsButton) GetCoinsForAdsButton->OnClick.RemoveListener(this, &GetCoinsPanel::Clicked);
    listening = false;
    // Once this panel is hidden, its waiting panel is closed too, with an empty action in place of
    // the reward.
    if (LoadingPanel) LoadingPanel->SetActive(false, WeakAction());
}

// Does nothing to the button if OnDisable has already run, since listening is false by then.
void GetCoinsPanel::OnDestroy() {
    if (listening && GetCoinsForAdsButton) GetCoinsForAdsButton->OnClick.RemoveListener(this, &GetCoinsPanel::Clicked);
    listening = false;
}

void GetCoinsPanel::Update() { ShowState(); }

void GetCoinsPanel::ShowState() {
    AdsDateTimeManager* manager = Manager();
    // Without a manager or a record 1 second is assumed, which keeps the button locked and shows
    // 00:00:01.
    const double left = manager && manager->Record() ? manager->SecondsLeft(Type) : 1;
    const int seconds = ShownSeconds(left);
    // From 12.7 to 12.1 seconds the value stays 12 and nothing is touched. The button and the text
    // change when the whole second does, or when the state becomes -1, unlocked.
    if (seconds == shownSeconds) return;
    shownSeconds = seconds;
    if (GetCoinsForAdsButton) GetCoinsForAdsButton->SetInteractable(seconds < 0);
    if (CurrentDuration) CurrentDuration->SetText(seconds < 0 ? std::string(WatchAdsText) : AdsDateTimeManager::FormatTimeLeft(left));
}

void GetCoinsPanel::Clicked() {
    auto* ads = AdsComponent::Instance();
    AdsDateTimeManager* manager = Manager();
    // Without a record SecondsLeft is at least 1, so IsAvailable covers that case too.
    if (!ads || !manager || !manager->IsAvailable(Type)) return;
    // The waiting panel's own placement is preferred, so a direct show is reported under the same
    // label as one that was waited for. Without that panel the menu label is used, and a click
    // with no advertisement ready does nothing more.
    const std::string placement = LoadingPanel ? LoadingPanel->Placement : PlacementOf(Type);
    if (ads->IsRewardedAdReady(placement))
        ads->ShowingRewardedAd(placement, WeakAction(this, &GetCoinsPanel::OnAdsWatched));
    else if (LoadingPanel)
        LoadingPanel->SetActive(true, WeakAction(this, &GetCoinsPanel::OnAdsWatched));
}

void GetCoinsPanel::OnAdsWatched() {
    if (LoadingPanel) LoadingPanel->SetActive(false, WeakAction());
    // Cycle takes the counter from 3 back to 1, so the lock after the third advertisement is
    // followed by the first delay again.
    if (AdsDateTimeManager* manager = Manager()) Paid(Type, manager->GrantAdReward(Type, AdsDateTimeManager::CounterRule::Cycle));
    // ShownSeconds gives -1 or a number from 0 up, so -2 matches neither and forces ShowState to
    // redraw.
    shownSeconds = -2;
    ShowState();
}

THICKET_COMPONENT(CurrencyForAds)
THICKET_COMPONENT(GetCoinsPanel)

}  // namespace Development::Ads
