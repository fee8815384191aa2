// The menu's coin offers on the real menu scene: locked on a first start with the countdown,
// unlocked with "watch ads" once the moment has come, and a watched advertisement paying once
// and locking again.
#include <gtest/gtest.h>

#include "../ads/AdsWorld.h"
#include "Ads/AdsDateTimeManager.h"
#include "Ads/CoinsForAdsPanels.h"
#include "Settings/PlayerProfile.h"
#include "engine/core/DateTime.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

using namespace Development;
using Settings::CoinType;

namespace {
Ads::CurrencyForAds* Offer(Testing::AdsWorld& w, CoinType type) {
    for (auto* offer : w.rt().FindObjectsOfType<Ads::CurrencyForAds>(true))
        if (offer->Currency == type) return offer;
    return nullptr;
}
}  // namespace

TEST(CoinOffers, AFirstStartShowsTheCountdownThenWatchAdsAndAWatchedAdvertisementPaysOnceAndLocksAgain) {
    Testing::AdsWorld w;
    // The clock stops where the menu began; the test moves it with the frames it runs.
    auto owned = std::make_unique<Engine::FakeClock>(w.rt().Clock().Now());
    Engine::FakeClock& clock = *owned;
    w.rt().SetClock(std::move(owned));
    w.Frames(1);
    auto* soft = Offer(w, CoinType::Soft);
    auto* hard = Offer(w, CoinType::Hard);
    ASSERT_TRUE(soft && hard);
    ASSERT_TRUE(soft->buttonText && soft->exclamation && soft->RewardValueText);
    EXPECT_FALSE(soft->IsAvailable());
    const std::string shown = soft->buttonText->GetText();
    EXPECT_TRUE(shown == "00:01:00" || shown == "00:00:59") << shown;  // the first delay, 60 s
    EXPECT_FALSE(soft->exclamation->Host().ActiveSelf());
    EXPECT_EQ(soft->RewardValueText->GetText(), "+100");
    EXPECT_EQ(hard->RewardValueText->GetText(), "+5");
    EXPECT_FALSE(hard->IsAvailable());

    clock.Advance(61);
    w.Frames(1);
    EXPECT_TRUE(soft->IsAvailable());
    EXPECT_EQ(soft->buttonText->GetText(), "watch ads");
    EXPECT_TRUE(soft->exclamation->Host().ActiveSelf());
    EXPECT_FALSE(hard->IsAvailable()) << "the hard offer waits 120 s";

    auto* profile = w.rt().FindObjectOfType<Settings::PlayerProfile>();
    const int before = profile->SoftCoins();
    ASSERT_TRUE(w.WaitReady());
    soft->WatchAds();
    soft->WatchAds();  // a second press while the advertisement plays changes nothing
    w.Seconds(4);      // the advertisement plays to its end
    EXPECT_EQ(profile->SoftCoins(), before + 100);
    EXPECT_FALSE(soft->IsAvailable());
    // The first advertisement locks for the first delay again, counted from the reward.
    auto* manager = w.rt().FindObjectOfType<Ads::AdsDateTimeManager>();
    ASSERT_NE(manager, nullptr);
    EXPECT_GT(manager->SecondsLeft(CoinType::Soft), 55);
    EXPECT_LE(manager->SecondsLeft(CoinType::Soft), 60);
    EXPECT_EQ(soft->buttonText->GetText(), Ads::AdsDateTimeManager::FormatTimeLeft(manager->SecondsLeft(CoinType::Soft)));
    EXPECT_EQ(w.rt().GetSystem<Engine::PreferenceStore>()->GetInt("SoftCoinsForAds", 0), 2);
    const auto reports = w.Events("soft_currency");
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back()["params"]["item_id"], "ads/main_menu_soft");
    EXPECT_EQ(reports.back()["params"]["value"], "100");
}
