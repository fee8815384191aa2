#pragma once
#include <chrono>

#include "Managers/Repository/RemoteTunedRepository.h"
#include "Settings/CoinType.h"

namespace Development::Managers::Repository {

// Delays between coin advertisements and their rewards. Unlike the other repositories it takes
// its defaults and subscribes already on creation.
class AdRepository : public RemoteTunedRepository<AdRepository, int> {
public:
    static constexpr bool ReadsOnCreation = true;

    static constexpr const char* SoftCoinAd1DelayTimeKey = "SoftCoinAd1DelayTime";
    static constexpr const char* SoftCoinAd2DelayTimeKey = "SoftCoinAd2DelayTime";
    static constexpr const char* SoftCoinAd3DelayTimeKey = "SoftCoinAd3DelayTime";
    static constexpr const char* HardCoinAd1DelayTimeKey = "HardCoinAd1DelayTime";
    static constexpr const char* HardCoinAd2DelayTimeKey = "HardCoinAd2DelayTime";
    static constexpr const char* HardCoinAd3DelayTimeKey = "HardCoinAd3DelayTime";
    static constexpr const char* SoftCoinsAdsRewardKey = "SoftCoinsAdsReward";
    static constexpr const char* HardCoinsAdsRewardKey = "HardCoinsAdsReward";
    // Counters kept by the coins-for-advertisements panels.
    static constexpr const char* SoftCoinsForAdsKey = "SoftCoinsForAds";
    static constexpr const char* HardCoinsForAdsKey = "HardCoinsForAds";

    AdRepository();

    int GetCoinsReward(Settings::CoinType type) const;
    // The delay after advertisement number `time` of that coin type: 1 gives the first delay,
    // 2 the second, anything else the third.
    std::chrono::seconds GetAdsDuration(Settings::CoinType coin, int time) const;
    // The same with `time` read from the preference store (default 1).
    std::chrono::seconds GetAdsDuration(Settings::CoinType coin);

    int SoftCoinAd1DelayTime() const { return CurrentByKey(SoftCoinAd1DelayTimeKey); }
    int SoftCoinAd2DelayTime() const { return CurrentByKey(SoftCoinAd2DelayTimeKey); }
    int SoftCoinAd3DelayTime() const { return CurrentByKey(SoftCoinAd3DelayTimeKey); }
    int HardCoinAd1DelayTime() const { return CurrentByKey(HardCoinAd1DelayTimeKey); }
    int HardCoinAd2DelayTime() const { return CurrentByKey(HardCoinAd2DelayTimeKey); }
    int HardCoinAd3DelayTime() const { return CurrentByKey(HardCoinAd3DelayTimeKey); }
    int SoftCoinsAdsReward() const { return CurrentByKey(SoftCoinsAdsRewardKey); }
    int HardCoinsAdsReward() const { return CurrentByKey(HardCoinsAdsRewardKey); }
};

}  // namespace Development::Managers::Repository
