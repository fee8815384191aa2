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
#include "Managers/HeadlessMatch.h"
#include "UI/AdLoadingPanel.h"
#include "UI/LoadingScreen.h"
#include "UI/Window.h"
#include "UI/WindowManager.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Button.h"

#include <cstdio>

#include <fstream>
#include <sstream>

using namespace Development;
using Settings::CoinType;

namespace {
Ads::CurrencyForAds* Offer(Testing::AdsWorld& w, CoinType type) {
    for (auto* offer : w.rt().FindObjectsOfType<Ads::CurrencyForAds>(true))
        if (offer->Currency == type) return offer;
    return nullptr;
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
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

// A reward, then a whole match, then the menu built again: the offer is still locked, because
// the new moment was on disk the moment the coins were paid, not only at the next pause or quit.
TEST(CoinOffers, ARewardThenAMatchThenTheMenuIsStillLockedAndTheFileHeldItAtOnce) {
    Testing::AdsWorld w(Testing::AdsWorld::FastAds(), 8);
    auto owned = std::make_unique<Engine::FakeClock>(w.rt().Clock().Now());
    Engine::FakeClock& clock = *owned;
    w.rt().SetClock(std::move(owned));
    clock.Advance(61);  // past the first soft delay of a new player
    w.Frames(1);
    auto* soft = Offer(w, CoinType::Soft);
    ASSERT_NE(soft, nullptr);
    ASSERT_TRUE(soft->IsAvailable());
    ASSERT_TRUE(w.WaitReady());
    const std::filesystem::path file = w.folder.Path() / "WatchAdsDateTime.xml";
    const std::string before = ReadFile(file);
    soft->WatchAds();
    w.Seconds(4);
    ASSERT_FALSE(soft->IsAvailable());
    const std::string written = ReadFile(file);
    EXPECT_NE(written, before) << "the new moment is written with the reward";
    auto* manager = w.rt().FindObjectOfType<Ads::AdsDateTimeManager>();
    ASSERT_NE(manager, nullptr);
    const Ads::WatchAdsDateTime onDisk = manager->LoadAdsDateTime(Ads::AdsDateTimeManager::WatchAdsFileName);
    EXPECT_EQ(onDisk.CoinsAdsTime, manager->Record()->CoinsAdsTime);

    Managers::HeadlessMatchOptions match;
    match.Mode = Room::RoomMode::Deathmatch;
    match.Seconds = 10;
    match.Autoplay = true;
    Managers::HeadlessMatch::Run(w.rt(), match);
    ASSERT_EQ(w.rt().ActiveScene().Name(), "MenuScene");
    w.Frames(2);
    auto* again = Offer(w, CoinType::Soft);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, soft) << "the menu was built again";
    EXPECT_FALSE(again->IsAvailable());
    EXPECT_EQ(again->buttonText->GetText().size(), 8u) << again->buttonText->GetText();  // "hh:mm:ss"
    EXPECT_EQ(ReadFile(file), written);
}

namespace {

void PressEscape(Testing::AdsWorld& w) {
    // Past the menu's splash, which holds the keys while it is up.
    while (w.rt().GetTime().UnscaledTimeSinceStart() < 2.0) w.Frames(1);
    Engine::InputEvent down;
    down.type = Engine::InputEventType::KeyDown;
    std::snprintf(down.name, sizeof down.name, "Escape");
    auto* input = w.rt().GetSystem<Engine::InputSystem>();
    input->HandleEvent(down);
    w.Frames(1);
    Engine::InputEvent up = down;
    up.type = Engine::InputEventType::KeyUp;
    input->HandleEvent(up);
    w.Frames(1);
}

// The weapon shop opened once the menu's splash is gone, with the clock stopped where it stood.
Engine::FakeClock& OpenWeaponShop(Testing::AdsWorld& w) {
    auto* splash = w.rt().FindObjectOfType<UI::LoadingScreen>(true);
    for (int i = 0; i < 600 && splash && splash->Host().ActiveInHierarchy(); ++i) w.Frames(1);
    auto owned = std::make_unique<Engine::FakeClock>(w.rt().Clock().Now());
    Engine::FakeClock& clock = *owned;
    w.rt().SetClock(std::move(owned));
    for (UI::Window* window : w.rt().FindObjectsOfType<UI::Window>(true))
        if (window->Host().Name() == "WeaponShopWindow") window->SetActive(true);
    w.Frames(2);
    return clock;
}

Ads::GetCoinsPanel* ShopOffer(Testing::AdsWorld& w, CoinType type) {
    Engine::SceneObject* o = w.rt().Find(std::string("Menu/WeaponShopWindow/GetCoins/") + (type == CoinType::Soft ? "Soft" : "Hard"));
    return o ? o->GetComponent<Ads::GetCoinsPanel>() : nullptr;
}

}  // namespace

// The shop's own coins panel: locked with its countdown on a first start, "watch ads" once the
// moment has come; without a video its waiting panel holds the request and Escape gives it up,
// paying nothing and leaving the shop open.
TEST(CoinOffers, TheShopsCoinsPanelCountsDownThenWaitsForAVideoAndEscapeGivesUp) {
    Engine::AdsSimulationSettings never = Testing::AdsWorld::FastAds();
    never.FillRate = 0;
    Testing::AdsWorld w(never);
    Engine::FakeClock& clock = OpenWeaponShop(w);
    auto* offer = ShopOffer(w, CoinType::Soft);
    ASSERT_NE(offer, nullptr);
    ASSERT_TRUE(offer->GetCoinsForAdsButton && offer->CurrentDuration && offer->RewardText && offer->LoadingPanel);
    EXPECT_FALSE(offer->GetCoinsForAdsButton->Interactable());
    // The first delay of a new player, 60 s, counted from the menu's start a moment ago.
    auto* times = w.rt().FindObjectOfType<Ads::AdsDateTimeManager>();
    ASSERT_NE(times, nullptr);
    EXPECT_GT(times->SecondsLeft(CoinType::Soft), 50);
    EXPECT_LE(times->SecondsLeft(CoinType::Soft), 60);
    EXPECT_EQ(offer->CurrentDuration->GetText(), Ads::AdsDateTimeManager::FormatTimeLeft(times->SecondsLeft(CoinType::Soft)));
    EXPECT_EQ(offer->RewardText->GetText(), "+100");
    EXPECT_EQ(ShopOffer(w, CoinType::Hard)->RewardText->GetText(), "+5");

    clock.Advance(61);
    w.Frames(1);
    EXPECT_TRUE(offer->GetCoinsForAdsButton->Interactable());
    EXPECT_EQ(offer->CurrentDuration->GetText(), "watch ads");
    auto* profile = w.rt().FindObjectOfType<Settings::PlayerProfile>();
    const int before = profile->SoftCoins();
    offer->GetCoinsForAdsButton->Click();
    w.Frames(1);
    ASSERT_TRUE(offer->LoadingPanel->IsOpen()) << "no video: the waiting panel holds the request";
    PressEscape(w);
    EXPECT_FALSE(offer->LoadingPanel->IsOpen());
    EXPECT_FALSE(w.Ads().IsWaiting());
    EXPECT_EQ(profile->SoftCoins(), before);
    EXPECT_TRUE(offer->GetCoinsForAdsButton->Interactable()) << "nothing watched, nothing locked";
    auto* manager = w.rt().FindObjectOfType<UI::WindowManager>();
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(manager->CurrentWindow(), nullptr);
    EXPECT_EQ(manager->CurrentWindow()->Host().Name(), "WeaponShopWindow") << "the press closed the panel, not the shop";
}

// A video watched through the shop's panel pays once and locks both that panel and the menu's
// offer of the same coins; the panel's delays cycle (the counter moves to the second).
TEST(CoinOffers, AVideoWatchedInTheShopPaysOnceAndLocksTheMenuOfferToo) {
    Testing::AdsWorld w;
    Engine::FakeClock& clock = OpenWeaponShop(w);
    clock.Advance(61);
    w.Frames(1);
    auto* offer = ShopOffer(w, CoinType::Soft);
    ASSERT_NE(offer, nullptr);
    ASSERT_TRUE(w.WaitReady());
    auto* profile = w.rt().FindObjectOfType<Settings::PlayerProfile>();
    const int before = profile->SoftCoins();
    offer->GetCoinsForAdsButton->Click();
    w.Seconds(4);
    EXPECT_EQ(profile->SoftCoins(), before + 100);
    EXPECT_FALSE(offer->GetCoinsForAdsButton->Interactable());
    EXPECT_EQ(offer->CurrentDuration->GetText().size(), 8u) << offer->CurrentDuration->GetText();
    EXPECT_FALSE(Offer(w, CoinType::Soft)->IsAvailable()) << "one unlock moment per coin type";
    EXPECT_EQ(w.rt().GetSystem<Engine::PreferenceStore>()->GetInt("SoftCoinsForAds", 0), 2);
    EXPECT_FALSE(offer->LoadingPanel->IsOpen());
}
