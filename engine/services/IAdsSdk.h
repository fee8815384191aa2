#pragma once
#include <functional>
#include <string>

#include "engine/services/AdReward.h"
#include "engine/services/ServiceEvent.h"

namespace Engine {

// The advertising SDK as the game sees it: rewarded video advertisements by ad unit.
// Every callback arrives on the main thread, never inside the call that caused it.
//
// Life of one advertisement: LoadRewarded -> OnRewardedLoaded (ready) or OnRewardedLoadFailed;
// ShowRewarded -> OnRewardedDisplayed or OnRewardedDisplayFailed; then, while shown,
// OnRewardedClicked when the player clicks it, OnRewardedReceivedReward when it played to the
// end, and OnRewardedHidden when it closes. A shown advertisement is used up: load the next.
class IAdsSdk {
public:
    // Error codes of the layer itself; a provider may report others from its network.
    static constexpr int ErrorNoFill = 204;
    static constexpr int ErrorNoNetwork = -1009;
    static constexpr int ErrorNotInitialized = -5601;
    static constexpr int ErrorInvalidUnit = -5602;
    static constexpr int ErrorNotReady = -24;
    static constexpr int ErrorAlreadyShowing = -23;

    using UnitEvent = ServiceEvent<const std::string&>;
    using UnitErrorEvent = ServiceEvent<const std::string&, int>;
    using RewardEvent = ServiceEvent<const std::string&, const AdReward&>;

    virtual ~IAdsSdk() = default;

    // The key comes from configuration; it must be set before Initialize.
    virtual void SetSdkKey(std::string key) = 0;
    // Starts initialisation; `onInitialized` (may be empty) and then OnSdkInitialized follow
    // once it is done. Loads asked for before that wait for it.
    virtual void Initialize(std::function<void()> onInitialized = {}) = 0;
    virtual bool IsInitialized() const = 0;

    // Asks for one advertisement of the unit; ignored while one is loading or ready.
    virtual void LoadRewarded(const std::string& unitId) = 0;
    virtual bool IsRewardedReady(const std::string& unitId) const = 0;
    // `placement` only labels reports.
    virtual void ShowRewarded(const std::string& unitId, const std::string& placement) = 0;

    ServiceEvent<> OnSdkInitialized;
    UnitEvent OnRewardedLoaded;
    UnitErrorEvent OnRewardedLoadFailed;
    UnitEvent OnRewardedDisplayed;
    UnitErrorEvent OnRewardedDisplayFailed;
    UnitEvent OnRewardedClicked;
    UnitEvent OnRewardedHidden;
    RewardEvent OnRewardedReceivedReward;
};

}  // namespace Engine
