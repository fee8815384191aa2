/*
 * Supplies the rewards for coin advertisements and the delays between them from remotely tunable
 * integers. The constructor registers the items, the base class fills their current values in
 * Awake and again on each remote completion, and the getters choose one by coin type and
 * advertisement number.
 */
#include "Managers/Repository/AdRepository.h"

#include "Settings/Prefs.h"
#include "engine/platform/PreferenceStore.h"

namespace Development::Managers::Repository {

AdRepository::AdRepository() {
    // Each key doubles as the item name, and its default field adds a suffix: "SoftCoinsAdsReward"
    // takes its default from "SoftCoinsAdsRewardDefault". The entries must exist before
    // VisitFields runs, since it visits only registered ones.
    for (const char* key : {SoftCoinAd1DelayTimeKey, SoftCoinAd2DelayTimeKey, SoftCoinAd3DelayTimeKey, HardCoinAd1DelayTimeKey,
                            HardCoinAd2DelayTimeKey, HardCoinAd3DelayTimeKey, SoftCoinsAdsRewardKey, HardCoinsAdsRewardKey})
        AddEntry(key, key, std::string(key) + "Default");
}

int AdRepository::GetCoinsReward(Settings::CoinType type) const {
    switch (type) {
        case Settings::CoinType::Soft:
            return SoftCoinsAdsReward();
        case Settings::CoinType::Hard:
            return HardCoinsAdsReward();
    }
    throw Engine::ArgumentOutOfRangeException("");
}

std::chrono::seconds AdRepository::GetAdsDuration(Settings::CoinType coin, int time) const {
    int delay = 0;
    switch (coin) {
        case Settings::CoinType::Soft:
            delay = time == 1 ? SoftCoinAd1DelayTime() : (time == 2 ? SoftCoinAd2DelayTime() : SoftCoinAd3DelayTime());
            break;
        case Settings::CoinType::Hard:
            delay = time == 1 ? HardCoinAd1DelayTime() : (time == 2 ? HardCoinAd2DelayTime() : HardCoinAd3DelayTime());
            break;
        default:
            throw Engine::ArgumentOutOfRangeException("");
    }
    return std::chrono::seconds(delay);
}

std::chrono::seconds AdRepository::GetAdsDuration(Settings::CoinType coin) {
    // An unknown coin type picks the hard coin key here, but the check below throws before the
    // store is read.
    const char* key = coin == Settings::CoinType::Soft ? SoftCoinsForAdsKey : HardCoinsForAdsKey;
    if (coin != Settings::CoinType::Soft && coin != Settings::CoinType::Hard) throw Engine::ArgumentOutOfRangeException("");
    return GetAdsDuration(coin, Settings::Prefs(GetRuntime()).GetInt(key, 1));
}

THICKET_COMPONENT(AdRepository)

}  // namespace Development::Managers::Repository
