// The rewarded advertisement gateway on the game's own data and the simulated network: what a
// show pays, what analytics hears of it, reloads and retries.
#include <string>
#include <vector>

#include "Ads/AdPlacements.h"
#include "AdsWorld.h"
#include "engine/services/IAdPresenter.h"
#include "engine/services/LocalAttributionSdk.h"
#include "engine/services/PlatformServices.h"
#include "engine/services/SimulatedAdsProvider.h"

using namespace Development;
using Ads::AdPlacements;
using Ads::WeakAction;
using Testing::AdsWorld;

namespace {

// Log text, markup included, that is counted to prove a new load was asked for.
constexpr const char* Reload = "<color=Magenta>LoadRewardedAd</color>";

// Keeps an advertisement on screen until the test closes it, as the window does.
class HoldingPresenter : public Engine::IAdPresenter {
public:
    void Present(Engine::ShowingAd&) override {}
    void Dismiss(Engine::ShowingAd&) override {}
};

Engine::SimulatedAdsProvider& Provider(AdsWorld& w) {
    return w.rt().GetSystem<Engine::PlatformServices>()->SimulatedAds();
}

// Keeps the order of the events, so one comparison with an expected list checks the sequence and
// also that nothing extra was sent.
std::vector<std::string> Names(const std::vector<nlohmann::ordered_json>& events) {
    std::vector<std::string> names;
    for (const auto& e : events) names.push_back(e["name"]);
    return names;
}

// What the test does to the advertisement once it is up. ToTheEnd only lets time pass, so it also
// serves the cases where nothing is ever displayed.
enum class Play { ToTheEnd, CloseEarly, ClickThenCloseEarly, ClickThenToTheEnd, CloseAfterTheReward };

// One row of the outcome table: how the network behaves, what the player does, and the payments
// and result expected. The rates are given as 0 or 1, so no case depends on chance.
struct ShowCase {
    const char* name;
    float fillRate;
    float displayFailureRate;
    Play play;
    int paid;
    const char* watchResult;  // null: no advertisement closes
};

class AdShowTest : public ::testing::TestWithParam<ShowCase> {};

// Asks for one show and follows it through payment, analytics and reload. Every row takes the same
// path; the switch only decides how the advertisement ends, and the expectations are derived from
// the row's rates and its watchResult.
TEST_P(AdShowTest, PaysOnlyForAGrantedRewardReportsTheOutcomeAndReloads) {
    const ShowCase& c = GetParam();
    Engine::AdsSimulationSettings settings = AdsWorld::FastAds();
    settings.FillRate = c.fillRate;
    settings.DisplayFailureRate = c.displayFailureRate;
    AdsWorld w(settings);
    HoldingPresenter presenter;
    // Only this case needs the advertisement to outlive its reward. In the others it closes by
    // itself when played out, or the test closes it.
    if (c.play == Play::CloseAfterTheReward) Provider(w).SetPresenter(&presenter);
    auto& payee = w.NewPayee();
    const bool loaded = w.WaitReady(3);
    EXPECT_EQ(loaded, c.fillRate > 0);
    Ads::AdsComponent& ads = w.Ads();

    // Only the call that names a placement is expected to leave a video_ads_available event.
    // WaitReady has already polled the call without one, possibly for 180 frames, and the list
    // below still allows a single entry.
    const bool available = ads.IsRewardedAdReady(AdPlacements::Respawn);
    const bool asked = ads.ShowingRewardedAd(AdPlacements::Respawn, WeakAction(&payee, &Testing::AdsTestPayee::Pay));
    EXPECT_EQ(available, loaded);
    EXPECT_EQ(asked, loaded);
    // Started after the first load and after the show was asked for, so a reload counted further
    // down can only be one that followed this show.
    Testing::LogCapture log;
    w.Frames(2);  // displayed (or failed to display)
    // Null when the display failed or nothing was loaded, which is why only the cases that use it
    // assert on it.
    Engine::ShowingAd* shown = Provider(w).CurrentAd();
    switch (c.play) {
        case Play::ToTheEnd: w.Seconds(3); break;
        case Play::CloseEarly:
            ASSERT_NE(shown, nullptr);
            shown->Close();
            w.Seconds(3);
            break;
        case Play::ClickThenCloseEarly:
            ASSERT_NE(shown, nullptr);
            shown->Click();
            w.Frames(1);
            shown->Close();
            w.Seconds(3);
            break;
        case Play::ClickThenToTheEnd:
            ASSERT_NE(shown, nullptr);
            shown->Click();
            w.Seconds(3);
            break;
        case Play::CloseAfterTheReward:
            ASSERT_NE(shown, nullptr);
            w.Seconds(3);
            EXPECT_EQ(payee.Paid, 1) << "granted at the end, before the player closes it";
            // The same advertisement is still up after paying, which shows that the reward comes
            // from reaching the end and not from closing.
            ASSERT_EQ(Provider(w).CurrentAd(), shown);
            shown->Close();
            w.Frames(2);
            break;
    }
    // The presenter is declared after the world and so is destroyed before it. The provider has to
    // let go of it while it still exists.
    Provider(w).SetPresenter(nullptr);
    EXPECT_EQ(payee.Paid, c.paid);

    const auto events = w.Events();
    // Builds the list step by step: NeverFilled expects only the first name, FailedToDisplay the
    // first two, and the rest all three. The start event thus belongs to an accepted request, not
    // to a successful display.
    std::vector<std::string> expected = {"video_ads_available"};
    if (loaded) expected.push_back("video_ads_started");
    if (c.watchResult) expected.push_back("video_ads_watch");
    EXPECT_EQ(Names(events), expected);
    ASSERT_FALSE(events.empty());
    const auto& availability = events[0]["params"];
    EXPECT_EQ(availability["account_level"], "1");
    EXPECT_EQ(availability["ad_type"], "rewarded");
    EXPECT_EQ(availability["placement"], "ad_respawn");
    EXPECT_EQ(availability["result"], loaded ? "success" : "not_available");
    EXPECT_EQ(availability["connection"], "True");
    if (c.watchResult) {
        const auto& watch = events.back()["params"];
        EXPECT_EQ(watch["placement"], "ad_respawn");
        EXPECT_EQ(watch["result"], c.watchResult);
        // This event writes the connection as a digit, where the availability event writes the
        // word True.
        EXPECT_EQ(watch["connection"], "1");
    }
    if (loaded) {
        EXPECT_GE(log.Count(Reload), 1u) << "a used or failed advertisement is replaced";
        // Holds after a failed display as well: the failure rate applies to showing, so the
        // replacement still loads.
        EXPECT_TRUE(w.WaitReady(3));
    } else {
        EXPECT_FALSE(ads.IsShowing());
    }
}

// A click alone pays nothing: it turns an early close from skipped into clicked, but a video
// played to the end counts as watched either way. The last argument names each test after its row,
// so a row's name must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, AdShowTest,
    ::testing::Values(ShowCase{"PlayedToTheEnd", 1, 0, Play::ToTheEnd, 1, "watched"},
                      ShowCase{"ClosedEarly", 1, 0, Play::CloseEarly, 0, "skipped"},
                      ShowCase{"ClickedThenClosedEarly", 1, 0, Play::ClickThenCloseEarly, 0, "clicked"},
                      ShowCase{"ClickedThenPlayedToTheEnd", 1, 0, Play::ClickThenToTheEnd, 1, "watched"},
                      ShowCase{"ClosedAfterTheReward", 1, 0, Play::CloseAfterTheReward, 1, "watched"},
                      ShowCase{"FailedToDisplay", 1, 1, Play::ToTheEnd, 0, nullptr},
                      ShowCase{"NeverFilled", 0, 0, Play::ToTheEnd, 0, nullptr}),
    [](const ::testing::TestParamInfo<ShowCase>& info) { return std::string(info.param.name); });

TEST(AdRewardTest, ARewardReportedTwiceForOneShowPaysOnce) {
    AdsWorld w;
    auto& payee = w.NewPayee();
    ASSERT_TRUE(w.WaitReady());
    ASSERT_TRUE(w.Ads().ShowingRewardedAd(AdPlacements::DoubleReward, WeakAction(&payee, &Testing::AdsTestPayee::Pay)));
    w.Frames(2);
    Engine::IAdsSdk& sdk = w.rt().GetSystem<Engine::PlatformServices>()->Ads();
    const std::string unit = w.rt().GetSystem<Engine::PlatformServices>()->Config().RewardedAdUnitId;
    // Two grants are raised by hand and a third comes from the network when the video ends. The
    // first one has to use up the reward, so that the others find nothing left to pay.
    sdk.OnRewardedReceivedReward.Invoke(unit, Engine::AdReward{"reward", 1});
    sdk.OnRewardedReceivedReward.Invoke(unit, Engine::AdReward{"reward", 1});
    w.Seconds(3);  // and the network's own grant at the end
    EXPECT_EQ(payee.Paid, 1);
}

TEST(AdRewardTest, AFailedDisplayDropsTheRewardSoAStrayGrantPaysNothing) {
    Engine::AdsSimulationSettings settings = AdsWorld::FastAds();
    settings.DisplayFailureRate = 1;
    AdsWorld w(settings);
    auto& payee = w.NewPayee();
    // The load succeeds, as only the display is set to fail, so the request is accepted and its
    // reward is held until the failure.
    ASSERT_TRUE(w.WaitReady());
    ASSERT_TRUE(w.Ads().ShowingRewardedAd(AdPlacements::Respawn, WeakAction(&payee, &Testing::AdsTestPayee::Pay)));
    w.Frames(2);
    EXPECT_FALSE(w.Ads().IsShowing());
    Engine::IAdsSdk& sdk = w.rt().GetSystem<Engine::PlatformServices>()->Ads();
    // Raised after the failure has been handled. A reward still held from the failed show would be
    // paid here.
    sdk.OnRewardedReceivedReward.Invoke(w.rt().GetSystem<Engine::PlatformServices>()->Config().RewardedAdUnitId,
                                        Engine::AdReward{});
    EXPECT_EQ(payee.Paid, 0);
}

TEST(AdRewardTest, ARewardThatArrivesAfterItsPanelIsDestroyedDoesNothing) {
    AdsWorld w;
    int tally = 0;
    auto& payee = w.NewPayee();
    // The count lives in the test, because the payee is destroyed below and its own Paid must not
    // be read after that.
    payee.Tally = &tally;
    ASSERT_TRUE(w.WaitReady());
    ASSERT_TRUE(w.Ads().ShowingRewardedAd(AdPlacements::DoubleReward, WeakAction(&payee, &Testing::AdsTestPayee::Pay)));
    w.Frames(2);
    w.rt().Destroy(payee.Host());
    w.Seconds(3);
    EXPECT_EQ(tally, 0);
    const auto watched = w.Events("video_ads_watch");
    ASSERT_EQ(watched.size(), 1u);
    // Analytics reports the show as watched though nobody is left to pay: the outcome does not
    // depend on the receiver.
    EXPECT_EQ(watched[0]["params"]["result"], "watched");
    // A closure bound the same way is dropped too.
    auto& other = w.NewPayee();
    other.Tally = &tally;
    const WeakAction bound = WeakAction::Bind(&other, [](Testing::AdsTestPayee& p) { p.Pay(); });
    w.rt().Destroy(other.Host());
    // Invoked before any frame has run, so the object is only marked. After the next frame the
    // action itself tests as false.
    EXPECT_FALSE(bound.Invoke()) << "marked for destruction counts as gone";
    w.Frames(1);
    EXPECT_FALSE(bound);
    EXPECT_EQ(tally, 0);
}

TEST(AdNetworkTest, OfflineTheQueryReportsFalseTheCloseReportsZeroAndRetriesGoOnAtATimeScaleOfZero) {
    AdsWorld w;
    auto& payee = w.NewPayee();
    ASSERT_TRUE(w.WaitReady());
    // Goes offline only once an advertisement is loaded, since a load without a network fails.
    w.SetOnline(false);
    ASSERT_TRUE(w.Ads().IsRewardedAdReady(AdPlacements::MenuSoftCoins));
    ASSERT_TRUE(w.Ads().ShowingRewardedAd(AdPlacements::MenuSoftCoins, WeakAction(&payee, &Testing::AdsTestPayee::Pay)));
    // With scaled time stopped, the video, its reward and the later retries can only progress on
    // unscaled time.
    w.rt().GetTime().SetTimeScale(0);
    Testing::LogCapture log;
    w.Seconds(3);  // the advertisement was loaded already: it plays and pays offline
    EXPECT_EQ(payee.Paid, 1);
    const auto events = w.Events();
    ASSERT_EQ(Names(events), (std::vector<std::string>{"video_ads_available", "video_ads_started", "video_ads_watch"}));
    EXPECT_EQ(events[0]["params"]["connection"], "False");
    EXPECT_EQ(events[1]["params"]["connection"], "False");
    EXPECT_EQ(events[2]["params"]["connection"], "0");

    // The reload fails without a network and is tried again every 3 s of unscaled time.
    const size_t failuresBefore = log.Count("<color=Magenta>OnRewardedAdFailedEvent</color>");
    // A window of 10.5 s over steps of 3 s holds three or four retries, depending on where it
    // begins: at 1, 4, 7 and 10 s there are four, at 2, 5 and 8 s three.
    w.Seconds(10.5);
    const size_t failures = log.Count("<color=Magenta>OnRewardedAdFailedEvent</color>") - failuresBefore;
    EXPECT_GE(failures, 3u);
    EXPECT_LE(failures, 4u);
    // This query writes the event that the next line reads back, so the two must stay in this
    // order.
    EXPECT_FALSE(w.Ads().IsRewardedAdReady(AdPlacements::MenuHardCoins));
    EXPECT_EQ(w.Events("video_ads_available").back()["params"]["result"], "not_available");
    EXPECT_FALSE(w.Ads().ShowingRewardedAd(AdPlacements::MenuHardCoins, WeakAction(&payee, &Testing::AdsTestPayee::Pay)));
    EXPECT_EQ(w.Events("video_ads_started").size(), 1u) << "a show without an advertisement reports nothing";

    w.SetOnline(true);
    // Allows for up to 3 s until the next retry plus 0.5 s of loading.
    EXPECT_TRUE(w.WaitReady(4)) << "the next retry finds the network back";
}

TEST(AdsSurvivorTest, OneGatewayForTheRunWhateverTheMenuIsBuiltAgain) {
    AdsWorld w;
    ASSERT_TRUE(w.WaitReady());
    Ads::AdsComponent* first = &w.Ads();
    // Each load builds the menu again, with whatever gateway the scene itself carries. The first
    // one has to survive, and no second may remain beside it.
    for (int i = 0; i < 3; ++i) {
        w.rt().LoadScene("MenuScene");
        w.Frames(2);
    }
    EXPECT_EQ(Ads::AdsComponent::Instance(), first);
    EXPECT_EQ(w.rt().FindObjectsOfType<Ads::AdsComponent>(true).size(), 1u);
    EXPECT_TRUE(first->IsRewardedAdReady()) << "the loaded advertisement is kept across the loads";
    auto& payee = w.NewPayee();
    ASSERT_TRUE(first->ShowingRewardedAd(AdPlacements::Respawn, WeakAction(&payee, &Testing::AdsTestPayee::Pay)));
    w.Seconds(3);
    EXPECT_EQ(payee.Paid, 1) << "one subscriber to the network, one payment";

    // Attribution started once, with the installation's own id as the customer.
    auto& attribution = w.rt().GetSystem<Engine::PlatformServices>()->Attribution();
    // The cast to a reference throws if another implementation is installed, which fails the test
    // at this point.
    auto& local = dynamic_cast<Engine::LocalAttributionSdk&>(attribution);
    EXPECT_TRUE(local.IsStarted());
    // The menu has been loaded four times by now, once by the world and three times above, yet the
    // start must not be repeated.
    EXPECT_EQ(local.StartCount(), 1);
    EXPECT_EQ(local.CustomerUserId(), local.GetInstallationId());
    EXPECT_EQ(local.AppId(), "org.thicket.game");
    EXPECT_EQ(local.CallbackObjectName(), "AttributionCallbacks");
    // The callback object is registered by name alone, so an object with exactly that name has to
    // exist.
    EXPECT_NE(w.rt().Find("Services/AttributionCallbacks"), nullptr);
}

TEST(AdRewardTest, AWaitingRequestThatPaysNothingIsDroppedInsteadOfShown) {
    AdsWorld w;
    ASSERT_TRUE(w.WaitReady());
    // An advertisement is ready, so a request with a real reward could be shown at once. The empty
    // action must be refused within the call itself, as no frame runs before the checks.
    w.Ads().WaitForRewardedAd(AdPlacements::Respawn, {});
    EXPECT_FALSE(w.Ads().IsWaiting());
    EXPECT_FALSE(w.Ads().IsShowing());
    EXPECT_TRUE(w.Ads().IsRewardedAdReady()) << "the advertisement is kept for a request that pays";
}

}  // namespace
