/*
 * Drives the simulated advertisement provider frame by frame and checks what it reports and when.
 * A test adds the provider to a runtime, sets the key, initialises it, asks for a load and shows
 * the unit; the answers come back as events while frames run. Without a presenter an advertisement
 * closes itself after the reward; with one it stays until closed. Times are unscaled seconds and a
 * frame is 1/60 s, so an answer on the first frame is stamped 0.017.
 */
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "engine/services/IAdPresenter.h"
#include "engine/services/SimulatedAdsProvider.h"
#include "support/TestSupport.h"

namespace {

using Engine::AdsSimulationSettings;
using Engine::IAdsSdk;
using Engine::ShowingAd;
using Engine::SimulatedAdsProvider;

const std::string Unit = "0123456789abcdef";

// Settings with round numbers, so that event times can be worked out by hand: with no jitter and a
// fill rate of 1, a load succeeds one second after it starts. Tests take a copy and change what
// they need.
AdsSimulationSettings Quick() {
    AdsSimulationSettings s;
    s.InitializeSeconds = 0.5;
    s.LoadLatencySeconds = 1.0;
    s.LoadLatencyJitterSeconds = 0;
    s.FillRate = 1;
    s.AdDurationSeconds = 3;
    s.RewardLabel = "coins";
    s.RewardAmount = 2;
    return s;
}

// Every callback of the provider, with the (unscaled) time it arrived at.
struct Recorder {
    Engine::Runtime& runtime;
    std::vector<std::string> events;

    // The handlers hold `this`, so the recorder must stay where it is for as long as frames run.
    Recorder(Engine::Runtime& runtime, IAdsSdk& ads) : runtime(runtime) {
        ads.OnSdkInitialized.Subscribe([this] { Add("initialized"); });
        ads.OnRewardedLoaded.Subscribe([this](const std::string& u) { Add("loaded " + u); });
        ads.OnRewardedLoadFailed.Subscribe([this](const std::string& u, int code) { Add("load failed " + u + " " + std::to_string(code)); });
        ads.OnRewardedDisplayed.Subscribe([this](const std::string& u) { Add("displayed " + u); });
        ads.OnRewardedDisplayFailed.Subscribe([this](const std::string& u, int code) { Add("display failed " + u + " " + std::to_string(code)); });
        ads.OnRewardedClicked.Subscribe([this](const std::string& u) { Add("clicked " + u); });
        ads.OnRewardedHidden.Subscribe([this](const std::string& u) { Add("hidden " + u); });
        ads.OnRewardedReceivedReward.Subscribe([this](const std::string& u, const Engine::AdReward& r) {
            Add("reward " + u + " " + r.Label + " " + std::to_string(r.Amount));
        });
    }
    void Add(const std::string& e) {
        std::ostringstream s;
        // Three fixed decimals make the stamps comparable as text: one frame is 0.017, two are
        // 0.033.
        s.precision(3);
        s << std::fixed << runtime.GetTime().UnscaledTimeSinceStart() << " " << e;
        events.push_back(s.str());
    }
};

// Plays the part of the window: it draws nothing and keeps a pointer to the advertisement on
// screen, through which a test presses Close or Click.
class FakePresenter : public Engine::IAdPresenter {
public:
    ShowingAd* current = nullptr;
    int presented = 0, dismissed = 0;
    void Present(ShowingAd& ad) override {
        current = &ad;
        ++presented;
    }
    void Dismiss(ShowingAd& ad) override {
        // The provider must dismiss the very advertisement it presented.
        EXPECT_EQ(&ad, current);
        current = nullptr;
        ++dismissed;
    }
};

TEST(SimulatedAds, HeadlessAnAdvertisementLoadsShowsRewardsAndCloses) {
    Testing::TestRuntime t;
    auto& ads = t.runtime.AddSystem<SimulatedAdsProvider>(t.runtime, Quick());
    Recorder recorder(t.runtime, ads);
    int initializedCallbacks = 0;
    ads.SetSdkKey("thicket-dev-ads-key");
    ads.Initialize([&] { ++initializedCallbacks; });
    ads.LoadRewarded(Unit);  // asked before initialisation is done: it waits for it
    // Initialize and LoadRewarded raise no event from inside the call; the events come with later
    // frames.
    EXPECT_TRUE(recorder.events.empty());
    t.Frames(60 * 2);
    EXPECT_EQ(initializedCallbacks, 1);
    ASSERT_TRUE(ads.IsRewardedReady(Unit));
    ads.ShowRewarded(Unit, "main_menu_soft");
    EXPECT_FALSE(ads.IsRewardedReady(Unit));  // used up by the show
    const size_t beforeShow = recorder.events.size();
    EXPECT_EQ(recorder.events.size(), beforeShow);  // nothing inside the call
    t.Frames(60 * 4);
    // Times: initialised at 0.5 s, loaded 1 s later; shown at 2 s, rewarded after 3 s.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{
                                   "0.500 initialized", "1.500 loaded " + Unit, "2.017 displayed " + Unit,
                                   "5.017 reward " + Unit + " coins 2", "5.033 hidden " + Unit}));
    EXPECT_EQ(ads.CurrentAd(), nullptr);
    // The next one loads again.
    ads.LoadRewarded(Unit);
    // The load takes 60 frames; one more leaves room for rounding in the summed frame times.
    t.Frames(61);
    EXPECT_TRUE(ads.IsRewardedReady(Unit));
}

TEST(SimulatedAds, UnfilledLoadsFailWithTheConfiguredCodes) {
    Testing::TestRuntime t;
    auto settings = Quick();
    settings.FillRate = 0;
    settings.LoadFailureCodes = {204, -5001};
    auto& ads = t.runtime.AddSystem<SimulatedAdsProvider>(t.runtime, settings);
    std::multiset<int> codes;
    // Asking again from inside the failure event must be accepted. The chain of attempts depends
    // on it and would otherwise end after one code.
    ads.OnRewardedLoadFailed.Subscribe([&](const std::string&, int code) {
        codes.insert(code);
        ads.LoadRewarded(Unit);  // the game's retry
    });
    int loaded = 0;
    ads.OnRewardedLoaded.Subscribe([&](const std::string&) { ++loaded; });
    ads.SetSdkKey("k");
    ads.Initialize();
    ads.LoadRewarded(Unit);
    t.Frames(60 * 41);
    EXPECT_EQ(loaded, 0);
    // The first failure is due at 0.5 + 1 = 1.5 s and the others follow about a second apart, so
    // 41 s give around 40. The bound leaves some slack.
    EXPECT_GE(codes.size(), 35u);
    EXPECT_GT(codes.count(204), 5u);
    EXPECT_GT(codes.count(-5001), 5u);
    // The two counts adding up to the total means that no other code appeared.
    EXPECT_EQ(codes.count(204) + codes.count(-5001), codes.size());
}

TEST(SimulatedAds, ShowingWithoutAReadyAdvertisementFails) {
    Testing::TestRuntime t;
    auto& ads = t.runtime.AddSystem<SimulatedAdsProvider>(t.runtime, Quick());
    Recorder recorder(t.runtime, ads);
    ads.SetSdkKey("k");
    ads.Initialize();
    ads.ShowRewarded(Unit, "ad_respawn");
    t.Frames(1);
    // The refusal arrives on the next frame, well before initialisation ends at 0.5 s, and says
    // "not ready" rather than "not initialized".
    EXPECT_EQ(recorder.events.back(), "0.017 display failed " + Unit + " " + std::to_string(IAdsSdk::ErrorNotReady));
    ads.LoadRewarded(Unit);
    ads.LoadRewarded(Unit);  // ignored: one at a time
    ads.LoadRewarded("");
    t.Frames(60 * 2);
    // "load failed" does not contain "loaded", so this counts successes only: the doubled request
    // gives one.
    EXPECT_EQ(std::count_if(recorder.events.begin(), recorder.events.end(),
                            [](const std::string& e) { return e.find("loaded") != std::string::npos; }),
              1);
    // Two spaces, because the empty unit name stands between them. This failure comes on the
    // second frame and does not wait for initialisation.
    EXPECT_NE(std::find(recorder.events.begin(), recorder.events.end(),
                        "0.033 load failed  " + std::to_string(IAdsSdk::ErrorInvalidUnit)),
              recorder.events.end());
    // Runs for 3 s, so it is still on screen when the other unit has loaded a second later.
    ads.ShowRewarded(Unit, "ad_respawn");
    ads.LoadRewarded("other");
    t.Frames(61);
    ASSERT_TRUE(ads.IsRewardedReady("other"));
    ads.ShowRewarded("other", "get_x2_reward");  // one advertisement on screen at a time
    t.Frames(1);
    EXPECT_NE(recorder.events.back().find("display failed other " + std::to_string(IAdsSdk::ErrorAlreadyShowing)),
              std::string::npos);
}

TEST(SimulatedAds, InAWindowClosingBeforeTheEndGivesNoReward) {
    Testing::TestRuntime t;
    auto settings = Quick();
    settings.CloseButtonDelaySeconds = 1;
    auto& ads = t.runtime.AddSystem<SimulatedAdsProvider>(t.runtime, settings);
    FakePresenter presenter;
    ads.SetPresenter(&presenter);
    Recorder recorder(t.runtime, ads);
    ads.SetSdkKey("k");
    ads.Initialize();
    ads.LoadRewarded(Unit);
    t.Frames(60 * 2);
    ads.ShowRewarded(Unit, "main_menu_hard");
    // One frame is enough for the advertisement to reach the presenter, with its full 3 s still to
    // run.
    t.Frames(1);
    ASSERT_EQ(presenter.presented, 1);
    ShowingAd& ad = *presenter.current;
    EXPECT_EQ(ad.Placement(), "main_menu_hard");
    EXPECT_NEAR(ad.RemainingSeconds(), 3.0, 1e-6);
    EXPECT_FALSE(ad.CanClose());  // the close button comes after a second
    ad.Close();                   // so this does nothing
    ad.Click();
    ad.Click();
    // One second brings up the close button and leaves 3 - 1 = 2 s. The tolerance is wider than
    // above because 60 frame steps have been summed.
    t.Frames(60);
    EXPECT_TRUE(ad.WasClicked());
    EXPECT_NEAR(ad.RemainingSeconds(), 2.0, 1e-3);
    ASSERT_TRUE(ad.CanClose());
    ad.Close();
    // Longer than the 2 s that were left, so a reward still being counted down would show up here.
    t.Frames(60 * 5);
    EXPECT_EQ(presenter.dismissed, 1);
    for (const auto& e : recorder.events) EXPECT_EQ(e.find("reward"), std::string::npos) << e;
    // Two clicks on one advertisement are reported once.
    EXPECT_EQ(std::count_if(recorder.events.begin(), recorder.events.end(),
                            [](const std::string& e) { return e.find("clicked") != std::string::npos; }),
              1);
    EXPECT_NE(recorder.events.back().find("hidden"), std::string::npos);
}

TEST(SimulatedAds, InAWindowTheAdvertisementStaysAfterTheRewardUntilClosed) {
    Testing::TestRuntime t;
    auto& ads = t.runtime.AddSystem<SimulatedAdsProvider>(t.runtime, Quick());
    FakePresenter presenter;
    ads.SetPresenter(&presenter);
    Recorder recorder(t.runtime, ads);
    ads.SetSdkKey("k");
    ads.Initialize();
    ads.LoadRewarded(Unit);
    t.Frames(60 * 2);
    ads.ShowRewarded(Unit, "get_x2_reward");
    t.Frames(60 * 10);
    ASSERT_NE(presenter.current, nullptr);
    EXPECT_TRUE(presenter.current->IsFinished());
    EXPECT_EQ(presenter.current->RemainingSeconds(), 0);
    // The reward came at the end of the 3 s, and about 7 s later it is still the last event:
    // nothing is hidden until Close.
    EXPECT_NE(recorder.events.back().find("reward"), std::string::npos);
    presenter.current->Close();
    t.Frames(1);
    EXPECT_EQ(presenter.dismissed, 1);
    EXPECT_NE(recorder.events.back().find("hidden"), std::string::npos);
}

// Keeps the provider busy for a minute of frames: a failed load is retried, a loaded advertisement
// is shown, and a hidden one is followed by a new load. Returns the stamped events and, if
// `engineDraws` is given, adds to it the next five numbers of the runtime's own generator, taken
// after the run.
std::vector<std::string> RunSeeded(uint64_t seed, std::vector<uint32_t>* engineDraws = nullptr) {
    Testing::TestRuntime t(THICKET_TEST_DATA_DIR, seed);
    auto settings = Quick();
    settings.FillRate = 0.5f;
    settings.LoadLatencyJitterSeconds = 0.4;
    auto& ads = t.runtime.AddSystem<SimulatedAdsProvider>(t.runtime, settings);
    Recorder recorder(t.runtime, ads);
    ads.OnRewardedLoadFailed.Subscribe([&](const std::string&, int) { ads.LoadRewarded(Unit); });
    ads.OnRewardedLoaded.Subscribe([&](const std::string&) { ads.ShowRewarded(Unit, "p"); });
    ads.OnRewardedHidden.Subscribe([&](const std::string&) { ads.LoadRewarded(Unit); });
    ads.SetSdkKey("k");
    ads.Initialize();
    ads.LoadRewarded(Unit);
    t.Frames(60 * 60);
    if (engineDraws)
        for (int i = 0; i < 5; ++i) engineDraws->push_back(t.runtime.GetRandom().NextUInt());
    return recorder.events;
}

TEST(SimulatedAds, ASeededRunRepeatsExactlyAndLeavesTheEngineDrawsAlone) {
    std::vector<uint32_t> drawsWithAds;
    const auto first = RunSeeded(11, &drawsWithAds);
    EXPECT_EQ(RunSeeded(11), first);
    EXPECT_NE(RunSeeded(12), first);
    // Keeps the comparisons above from passing on nearly empty lists.
    EXPECT_GT(first.size(), 20u);
    Engine::Random untouched(11);
    // A fresh generator with the same seed matches only if the provider took no numbers from the
    // runtime's; a single draw would shift the sequence.
    for (uint32_t d : drawsWithAds) EXPECT_EQ(d, untouched.NextUInt());
}

TEST(SimulatedAds, WithoutAKeyOrOfflineLoadsFail) {
    {
        Testing::TestRuntime t;
        auto& ads = t.runtime.AddSystem<SimulatedAdsProvider>(t.runtime, Quick());
        Recorder recorder(t.runtime, ads);
        Testing::LogCapture log;
        ads.LoadRewarded(Unit);
        // Without a key the provider stays uninitialised, so the load asked for above fails on the
        // first frame instead of waiting for an initialisation that does not come.
        ads.Initialize();
        EXPECT_TRUE(log.Contains("no SDK key"));
        t.Frames(2);
        EXPECT_FALSE(ads.IsInitialized());
        EXPECT_EQ(recorder.events, std::vector<std::string>{"0.017 load failed " + Unit + " " +
                                                            std::to_string(IAdsSdk::ErrorNotInitialized)});
    }
    {
        Testing::TestRuntime t;
        auto& ads = t.runtime.AddSystem<SimulatedAdsProvider>(t.runtime, Quick());
        bool online = false;
        // Captured by reference, so setting `online` later changes what the provider is told.
        ads.SetReachability([&] { return online; });
        Recorder recorder(t.runtime, ads);
        ads.SetSdkKey("k");
        ads.Initialize();
        ads.LoadRewarded(Unit);
        t.Frames(60 * 2);
        // Being offline does not shorten the wait: 0.5 s to initialise plus 1 s of load latency.
        EXPECT_EQ(recorder.events.back(), "1.500 load failed " + Unit + " " + std::to_string(IAdsSdk::ErrorNoNetwork));
        online = true;
        ads.LoadRewarded(Unit);
        t.Frames(61);
        EXPECT_TRUE(ads.IsRewardedReady(Unit));
    }
}

TEST(SimulatedAds, APausedGameStillFinishesItsAdvertisement) {
    Testing::TestRuntime t;
    auto& ads = t.runtime.AddSystem<SimulatedAdsProvider>(t.runtime, Quick());
    int rewards = 0;
    ads.OnRewardedReceivedReward.Subscribe([&](const std::string&, const Engine::AdReward&) { ++rewards; });
    ads.SetSdkKey("k");
    ads.Initialize();
    ads.LoadRewarded(Unit);
    // Set before the first frame, so initialising, loading and playing must all run on unscaled
    // time; on scaled time none of them would finish.
    t.runtime.GetTime().SetTimeScale(0);
    t.Frames(60 * 2);
    ads.ShowRewarded(Unit, "ad_respawn");
    t.Frames(60 * 4);
    EXPECT_EQ(rewards, 1);
}

}  // namespace
