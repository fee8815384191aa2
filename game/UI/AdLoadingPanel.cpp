#include "UI/AdLoadingPanel.h"

#include "Ads/AdPlacements.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/NavigationScope.h"
#include "engine/ui/Text.h"

namespace Development::UI {

using Ads::AdsComponent;

double AdLoadingPanel::Now() const { return GetRuntime().GetTime().UnscaledTimeSinceStart(); }

void AdLoadingPanel::Awake() {
    if (!CloseAdButton)
        Engine::Debug::LogError("Нет кнопки закрытия у панели ожидания рекламы '" + Host().Name() +
                                "': the player can close it only with Escape or the gamepad's B");
    EnsureNavigationScope();
}

// In front of the screen that opened it, the panel takes Escape and B: they press its close
// button (so the features listening to that button hear of it), or close it when it has none.
void AdLoadingPanel::EnsureNavigationScope() {
    auto* scope = Host().GetComponent<Engine::NavigationScope>();
    if (!scope) {
        scope = Host().AddComponent<Engine::NavigationScope>();
        scope->BackButton = CloseAdButton;
        scope->DefaultButton = CloseAdButton;
    }
    if (!scope->BackButton) scope->OnBack.AddListener(this, &AdLoadingPanel::HidePanel);
}

void AdLoadingPanel::SetActive(bool active, Ads::WeakAction rewardAction) {
    // Kept before the object turns on: enabling hands it over to the advertising component.
    reward = std::move(rewardAction);
    const bool wasActive = Host().ActiveSelf();
    Host().SetActive(active);
    // Opened again while open: the new reward replaces the old one's request.
    if (active && wasActive && IsActiveAndEnabled()) Request();
    if (!active) reward.Reset();
    OnVisibleChanged.Invoke(active);
}

void AdLoadingPanel::HidePanel() { SetActive(false, {}); }

bool AdLoadingPanel::IsOpen() const { return IsActiveAndEnabled(); }
bool AdLoadingPanel::IsNoteShown() const { return noteShown; }

void AdLoadingPanel::Request() {
    AdsComponent* ads = AdsComponent::Instance();
    if (!ads) return;
    if (request) ads->CancelWaiting(request);
    request = ads->WaitForRewardedAd(Placement, reward);
}

void AdLoadingPanel::OnEnable() {
    if (PurposeText) PurposeText->SetText(Ads::AdPlacements::Purpose(Placement));
    waitingSince = Now();
    SetNote(false);
    if (CloseAdButton) closeListener = CloseAdButton->OnClick.AddListener(this, &AdLoadingPanel::HidePanel);
    Request();
}

void AdLoadingPanel::OnDisable() {
    if (AdsComponent* ads = AdsComponent::Instance(); ads && request) ads->CancelWaiting(request);
    request = 0;
    reward.Reset();
    if (CloseAdButton && closeListener) CloseAdButton->OnClick.RemoveListener(closeListener);
    closeListener = 0;
}

void AdLoadingPanel::SetNote(bool shown) {
    noteShown = shown;
    if (NoVideoNote && NoVideoNote->ActiveSelf() != shown) NoVideoNote->SetActive(shown);
}

void AdLoadingPanel::Update() {
    AdsComponent* ads = AdsComponent::Instance();
    const bool adOnScreen = ads && ads->IsShowing();
    if (adOnScreen) {
        // The advertisement covers the panel; the wait starts again when it closes.
        waitingSince = Now();
        if (noteShown) SetNote(false);
        return;
    }
    // The request ended without the panel closing (granted, or replaced by another panel's):
    // nothing is left to wait for.
    if (ads && request && !ads->IsWaitingFor(request)) {
        HidePanel();
        return;
    }
    if (!noteShown && Now() - waitingSince >= NoVideoSeconds) SetNote(true);
}

THICKET_COMPONENT(AdLoadingPanel)

}  // namespace Development::UI
