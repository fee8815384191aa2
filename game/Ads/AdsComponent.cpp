/*
 * Connects the game's reward callbacks to the SDK's events for one rewarded unit. Awake subscribes
 * and asks for the first load; from then on the events drive the state: a load may serve the
 * waiting request, a failed load arms the clock that Update watches, and a close or a failed
 * display asks for the next load. A show keeps its callback in rewardAction until the SDK's grant
 * takes it out and runs it. waitingId names the request being kept and showingFor the one the
 * current show serves, so a grant ends the right request.
 */
#include "Ads/AdsComponent.h"

#include <utility>

#include "Managers/GameManager.h"
#include "Services/Analytics/AnalyticsManager.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/services/PlatformServices.h"

namespace Development::Ads {

using Services::Analytics::AnalyticsManager;

// Null when the runtime has no PlatformServices. Callers check for that, or first pass
// IsRewardedAdReady, which is false without an SDK.
Engine::IAdsSdk* AdsComponent::Sdk() const {
    auto* services = GetRuntime().GetSystem<Engine::PlatformServices>();
    return services ? &services->Ads() : nullptr;
}

bool AdsComponent::Connection() const { return Managers::GameManager::HaveConnection(GetRuntime()); }

void AdsComponent::Awake() {
    if (instance && instance.Get() != this) {
        // A copy in a menu scene built again: the first one keeps the SDK.
        GetRuntime().Destroy(*this);
        // registered is still false here, so the copy's OnDestroy returns before it touches the
        // SDK.
        return;
    }
    instance = this;
    registered = true;
    GetRuntime().DontDestroyOnLoad(Host());
    auto* services = GetRuntime().GetSystem<Engine::PlatformServices>();
    if (!services) {
        Engine::Debug::LogWarning("advertising: no platform services; rewarded advertisements are off");
        return;
    }
    Engine::IAdsSdk& sdk = services->Ads();
    unitId = services->Config().RewardedAdUnitId;
    // Subscribed before Initialize, so the event is heard even if the SDK raises it inside that
    // call.
    initializedSubscription = sdk.OnSdkInitialized.Subscribe([] { Engine::Debug::Log("OnSdkInitializedEvent"); });
    // The key is an opaque setting: handed over, never logged.
    sdk.SetSdkKey(services->Config().AdsSdkKey);
    sdk.Initialize();
    InitializeRewardedAds();
}

// The handlers capture this, so their ids are kept for OnDestroy; one left behind would call into
// a destroyed component. An event added here needs its Unsubscribe there too.
void AdsComponent::InitializeRewardedAds() {
    Engine::IAdsSdk* sdk = Sdk();
    if (!sdk) return;
    loadedSubscription = sdk->OnRewardedLoaded.Subscribe([this](const std::string& u) { RewardedLoaded(u); });
    loadFailedSubscription =
        sdk->OnRewardedLoadFailed.Subscribe([this](const std::string& u, int code) { RewardedLoadFailed(u, code); });
    displayedSubscription = sdk->OnRewardedDisplayed.Subscribe([this](const std::string& u) { RewardedDisplayed(u); });
    displayFailedSubscription = sdk->OnRewardedDisplayFailed.Subscribe(
        [this](const std::string& u, int code) { RewardedDisplayFailed(u, code); });
    clickedSubscription = sdk->OnRewardedClicked.Subscribe([this](const std::string& u) { RewardedClicked(u); });
    hiddenSubscription = sdk->OnRewardedHidden.Subscribe([this](const std::string& u) { RewardedHidden(u); });
    rewardSubscription = sdk->OnRewardedReceivedReward.Subscribe(
        [this](const std::string& u, const Engine::AdReward& r) { RewardedReceivedReward(u, r); });
    // Comes last, so the outcome of the first load finds its handlers in place.
    LoadRewardedAd();
}

void AdsComponent::OnDestroy() {
    if (!registered) return;
    Engine::IAdsSdk* sdk = Sdk();
    if (!sdk) return;
    sdk->OnSdkInitialized.Unsubscribe(initializedSubscription);
    sdk->OnRewardedLoaded.Unsubscribe(loadedSubscription);
    sdk->OnRewardedLoadFailed.Unsubscribe(loadFailedSubscription);
    sdk->OnRewardedDisplayed.Unsubscribe(displayedSubscription);
    sdk->OnRewardedDisplayFailed.Unsubscribe(displayFailedSubscription);
    sdk->OnRewardedClicked.Unsubscribe(clickedSubscription);
    sdk->OnRewardedHidden.Unsubscribe(hiddenSubscription);
    sdk->OnRewardedReceivedReward.Unsubscribe(rewardSubscription);
}

// The retry clock is unscaled: a match paused with a time scale of 0 keeps loading.
void AdsComponent::Update() {
    if (!retryPending) return;
    if (GetRuntime().GetTime().UnscaledTimeSinceStart() < retryAt) return;
    // Cleared before the call, so a load that fails at once can arm the next retry without having
    // it wiped here.
    retryPending = false;
    LoadRewardedAd();
}

void AdsComponent::LoadRewardedAd() {
    Engine::IAdsSdk* sdk = Sdk();
    if (!sdk) return;
    Engine::Debug::Log("<color=Magenta>LoadRewardedAd</color>");
    sdk->LoadRewarded(unitId);
}

// False while a show is open, whatever the SDK says, so a second show cannot start and overwrite
// rewardAction.
bool AdsComponent::IsRewardedAdReady() const {
    const Engine::IAdsSdk* sdk = Sdk();
    return sdk && !showing && sdk->IsRewardedReady(unitId);
}

// Readiness is read once, so the report and the caller's choice agree. Each call sends an event
// when analytics exist, so code that polls should use the overload without a placement.
bool AdsComponent::IsRewardedAdReady(const std::string& forPlacement) {
    const bool ready = IsRewardedAdReady();
    if (auto* analytics = AnalyticsManager::Instance())
        analytics->Event_VideoAdsAvailable(RewardedAdType, forPlacement, ready ? "success" : "not_available",
                                           Connection());
    return ready;
}

bool AdsComponent::ShowingRewardedAd(WeakAction action) {
    // Passing this test also proves that Sdk() is not null, which the ShowRewarded call below
    // relies on.
    if (!IsRewardedAdReady()) return false;
    rewardAction = std::move(action);
    // A direct show serves no request; ShowForRequest writes the request's id once this has
    // returned true.
    showingFor = 0;
    showing = true;
    Sdk()->ShowRewarded(unitId, placement);
    return true;
}

bool AdsComponent::ShowingRewardedAd(const std::string& forPlacement, WeakAction action) {
    Engine::Debug::Log("<color=red>ShowingRewardedAd</color>");
    // Tested here as well as in the inner call, so a refused show neither changes placement nor
    // reports a start.
    if (!IsRewardedAdReady()) return false;
    placement = forPlacement;
    if (auto* analytics = AnalyticsManager::Instance())
        analytics->Event_VideoAdsStarted(RewardedAdType, placement, "start", Connection());
    return ShowingRewardedAd(std::move(action));
}

AdsComponent::RequestId AdsComponent::WaitForRewardedAd(std::string forPlacement, WeakAction action) {
    // Ids count up from 1, which leaves 0 free to mean that no request is kept.
    waitingId = ++lastRequestId;
    waitingPlacement = std::move(forPlacement);
    waitingAction = std::move(action);
    // Held in a local because ShowForRequest may drop the request and set waitingId to 0. The
    // caller then gets an id for which IsWaitingFor is false.
    const RequestId id = waitingId;
    if (IsRewardedAdReady()) ShowForRequest();
    return id;
}

void AdsComponent::CancelWaiting(RequestId id) {
    // A late cancel cannot hit a newer request: once request 2 has replaced request 1,
    // CancelWaiting(1) finds waitingId 2 and returns. An advertisement already on screen has its
    // own copy of the action in rewardAction and is not affected.
    if (id == 0 || id != waitingId) return;
    waitingId = 0;
    waitingPlacement.clear();
    waitingAction.Reset();
}

// ---- The SDK's callbacks ----

void AdsComponent::RewardedLoaded(const std::string&) {
    Engine::Debug::Log("<color=brown>OnRewardedAdLoadedEvent</color>");
    OnRewardedAdLoaded.Invoke();
    // Runs after the listeners. If one of them has already shown this advertisement, the show is
    // refused and the request stays for the next load.
    if (waitingId != 0) ShowForRequest();
}

void AdsComponent::ShowForRequest() {
    // A request that pays nothing (no reward, or its owner gone) is dropped, never shown.
    if (!waitingAction) {
        CancelWaiting(waitingId);
        return;
    }
    // The action is copied, not moved, so the request can be shown again if this advertisement
    // closes without a reward.
    if (ShowingRewardedAd(waitingPlacement, waitingAction)) showingFor = waitingId;
}

void AdsComponent::RewardedLoadFailed(const std::string&, int code) {
    Engine::Debug::Log("<color=Magenta>OnRewardedAdFailedEvent</color>");
    retryPending = true;
    // With the default 3 seconds, a failure at 10.0 is retried in the first Update at 13.0 or
    // later. A setting of zero or less retries at the next Update.
    retryAt = GetRuntime().GetTime().UnscaledTimeSinceStart() + (LoadRetrySeconds > 0 ? LoadRetrySeconds : 0.0f);
    OnRewardedAdLoadFailed.Invoke(code);
}

void AdsComponent::RewardedDisplayFailed(const std::string&, int) {
    Engine::Debug::Log("<color=Magenta>OnRewardedAdFailedToDisplayEvent</color>");
    // Nothing was watched: the reward of this show is dropped, never kept for the next one.
    rewardAction.Reset();
    showing = false;
    LoadRewardedAd();
}

void AdsComponent::RewardedDisplayed(const std::string&) {
    Engine::Debug::Log("<color=Magenta>OnRewardedAdDisplayedEvent</color>");
    // Until the reward comes, closing it is skipping it.
    rewardedResult = ResultSkipped;
}

void AdsComponent::RewardedClicked(const std::string&) {
    Engine::Debug::Log("<color=Magenta>OnRewardedAdClickedEvent</color>");
    rewardedResult = ResultClicked;
}

void AdsComponent::RewardedHidden(const std::string&) {
    Engine::Debug::Log("<color=Magenta>OnRewardedAdDismissedEvent</color>");
    // Cleared before the load is asked for, because a waiting request can only be served once
    // showing is false.
    showing = false;
    LoadRewardedAd();
    if (auto* analytics = AnalyticsManager::Instance())
        analytics->Event_VideoAdsWatch(RewardedAdType, placement, rewardedResult, Connection());
}

void AdsComponent::RewardedReceivedReward(const std::string&, const Engine::AdReward&) {
    Engine::Debug::Log("<color=Magenta>OnRewardedAdReceivedRewardEvent</color>");
    rewardedResult = ResultWatched;
    // Taken out and cleared before it runs: a second grant of the same show finds nothing, and
    // the action may itself show the next advertisement.
    WeakAction action = std::move(rewardAction);
    // A moved-from action need not be empty, so it is cleared explicitly.
    rewardAction.Reset();
    // The request ends before the reward runs, so a new request made by the action is not
    // cancelled here. If request 5 was replaced by 6 during the show, cancelling 5 changes nothing
    // and 6 keeps waiting. After a direct show showingFor is 0 and a waiting request stays.
    if (showingFor != 0) CancelWaiting(std::exchange(showingFor, 0));
    action.Invoke();
}

THICKET_COMPONENT(AdsComponent)

}  // namespace Development::Ads
