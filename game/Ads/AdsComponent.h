#pragma once
#include <cstdint>
#include <string>

#include "Ads/WeakAction.h"
#include "Events/Event.h"
#include "engine/core/SceneObject.h"
#include "engine/services/IAdsSdk.h"

namespace Development::Ads {

// The game's one gateway to rewarded advertisements, for the whole run (it survives scene
// loads; a copy in a menu scene built again stands down at once). It initialises the
// advertising SDK, keeps one rewarded advertisement loaded (reloading after every show or
// failure, retrying a failed load every LoadRetrySeconds of unscaled time, forever), shows it
// for a placement, runs the caller's reward once when the SDK grants it, and reports
// availability, start and outcome to analytics.
//
// How a feature asks for an advertisement:
//
//   auto* ads = AdsComponent::Instance();
//   if (ads && ads->IsRewardedAdReady(AdPlacements::Respawn))       // reports availability
//       ads->ShowingRewardedAd(AdPlacements::Respawn, WeakAction(this, &RoomCanvas::Respawn));
//   else
//       panel->SetActive(true, WeakAction(this, &RoomCanvas::Respawn));   // the waiting panel
//
// The reward runs at most once per show, only when the SDK grants it (never for an
// advertisement closed early or one that failed to display), and never once its target is gone.
// Only this component shows advertisements: a waiting panel registers a request here
// (WaitForRewardedAd) instead of listening to the SDK, so one load is shown for one request.
class AdsComponent : public Engine::Component {
public:
    static constexpr const char* RewardedAdType = "rewarded";
    // Outcomes reported when an advertisement closes.
    static constexpr const char* ResultWatched = "watched";  // the reward was granted
    static constexpr const char* ResultClicked = "clicked";  // clicked, and closed without the reward
    static constexpr const char* ResultSkipped = "skipped";  // closed without the reward

    using RequestId = uint64_t;

    // Unscaled seconds between a failed load and the next attempt (a time scale of 0 does not
    // hold the retries).
    float LoadRetrySeconds = 3;

    static AdsComponent* Instance() { return instance.Get(); }

    // The SDK's readiness of the rewarded unit.
    bool IsRewardedAdReady() const;
    // The same, reported to analytics as the availability of `placement` (with the connection).
    // Features call it before choosing between showing and opening their waiting panel.
    bool IsRewardedAdReady(const std::string& placement);
    // Shows the ready advertisement and keeps `action` as its reward; without a ready one (or
    // while one is on screen) nothing happens and the action is dropped. Returns whether it
    // asked the SDK to show.
    bool ShowingRewardedAd(WeakAction action);
    // The same for a placement: reports the start to analytics first.
    bool ShowingRewardedAd(const std::string& placement, WeakAction action);

    // A waiting panel's request: show an advertisement under `placement` with `action` as soon
    // as one has loaded (at once when one is ready), and again after each one closed without
    // the reward, until the reward is granted or the request is cancelled. One request is kept at a time: a new one
    // replaces the last. Returns the id that cancels it.
    RequestId WaitForRewardedAd(std::string placement, WeakAction action);
    // Drops the request when it is still the one kept; nothing stays pending.
    void CancelWaiting(RequestId id);
    bool IsWaiting() const { return waitingId != 0; }
    // Whether this request is still kept: false once cancelled, replaced, or fulfilled (a reward
    // granted for an advertisement shown for it ends the request, so it never pays twice).
    bool IsWaitingFor(RequestId id) const { return id != 0 && id == waitingId; }
    // An advertisement has been asked to show and has not closed (or failed) yet.
    bool IsShowing() const { return showing; }
    const std::string& CurrentPlacement() const { return placement; }
    // The outcome of the last advertisement shown, as reported when it closes.
    const std::string& RewardedResult() const { return rewardedResult; }

    // For screens that show whether an advertisement is ready (not for showing one: ask
    // WaitForRewardedAd, so a load is never shown by a screen that pays nothing).
    Events::Event<> OnRewardedAdLoaded;
    Events::Event<int> OnRewardedAdLoadFailed;

    void VisitFields(Engine::FieldVisitor& v) override { v("LoadRetrySeconds", LoadRetrySeconds); }
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    Engine::IAdsSdk* Sdk() const;
    bool Connection() const;
    void InitializeRewardedAds();
    void LoadRewardedAd();
    void ShowForRequest();

    void RewardedLoaded(const std::string& unit);
    void RewardedLoadFailed(const std::string& unit, int code);
    void RewardedDisplayed(const std::string& unit);
    void RewardedDisplayFailed(const std::string& unit, int code);
    void RewardedClicked(const std::string& unit);
    void RewardedHidden(const std::string& unit);
    void RewardedReceivedReward(const std::string& unit, const Engine::AdReward& reward);

    WeakAction rewardAction;  // the reward of the advertisement being shown; empty otherwise
    std::string rewardedResult;
    std::string placement;
    std::string unitId;
    bool showing = false;
    bool retryPending = false;
    double retryAt = 0;  // unscaled seconds since start

    RequestId waitingId = 0;
    RequestId showingFor = 0;  // the request the advertisement on screen was shown for
    RequestId lastRequestId = 0;
    std::string waitingPlacement;
    WeakAction waitingAction;

    bool registered = false;
    Engine::ServiceEvent<>::Id initializedSubscription = 0;
    Engine::IAdsSdk::UnitEvent::Id loadedSubscription = 0;
    Engine::IAdsSdk::UnitErrorEvent::Id loadFailedSubscription = 0;
    Engine::IAdsSdk::UnitEvent::Id displayedSubscription = 0;
    Engine::IAdsSdk::UnitErrorEvent::Id displayFailedSubscription = 0;
    Engine::IAdsSdk::UnitEvent::Id clickedSubscription = 0;
    Engine::IAdsSdk::UnitEvent::Id hiddenSubscription = 0;
    Engine::IAdsSdk::RewardEvent::Id rewardSubscription = 0;
    static inline Engine::Ref<AdsComponent> instance;
};

}  // namespace Development::Ads
