// The advertisement on screen: shown through the platform services' provider, counting down on
// unscaled time, closed early without a reward or at the end with one, clicked once, reused, and
// covering the game so nothing under it can be pressed.
#include <gtest/gtest.h>

#include "AdScreenTestSupport.h"
#include "engine/core/Exceptions.h"
#include "engine/services/PlatformServices.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

using namespace Engine;
using namespace AdScreenTest;

namespace {

constexpr int FramesPerSecond = 60;

PlatformServicesOptions ServicesIn(const Testing::TempDir& dir) {
    ServicesConfig config;
    config.AdsSdkKey = "adscreen-test-key";
    config.RewardedAdUnitId = Unit;
    config.AdsSimulation = Simulation();
    config.Network = NetworkMode::Online;
    PlatformServicesOptions options;
    options.DataFolder = dir.Path() / "saves";
    options.Config = config;
    return options;
}

// The services, then the UI, then the screen: the order of the windowed program.
class AdScreenTest : public ::testing::Test {
protected:
    Testing::TempDir dir;
    Testing::TestRuntime t{THICKET_TEST_DATA_DIR "/adscreen"};
    PlatformServices& services = PlatformServices::Install(t.runtime, ServicesIn(dir));
    UiSystem& ui = t.runtime.AddSystem<UiSystem>(t.runtime);
    AdScreen& screen = AdScreen::Attach(t.runtime);
    IAdsSdk& ads = services.Ads();
    AdEvents events{ads};

    void Seconds(double seconds) { t.Frames(static_cast<int>(seconds * FramesPerSecond + 0.5)); }
    const std::string& CountdownText() const { return screen.Countdown()->GetText(); }
    bool CloseButtonShown() const { return screen.CloseButton()->Host().ActiveInHierarchy(); }
    bool ScreenShown() const { return screen.Root() && screen.Root()->ActiveInHierarchy(); }
};

TEST_F(AdScreenTest, AnAdvertisementCoversTheScreenAboveEverythingAndCountsDownThroughASceneSwitch) {
    EXPECT_EQ(screen.Root(), nullptr);  // nothing is built before the first advertisement
    SceneObject& game = t.runtime.CreateObject("GameCanvas");
    game.AddComponent<RectTransform>();
    game.AddComponent<Canvas>()->SortOrder = 500;

    ASSERT_NO_FATAL_FAILURE(ShowAd(t, ads));
    ASSERT_TRUE(screen.IsPresented());
    ASSERT_NE(screen.Root(), nullptr);
    EXPECT_TRUE(ScreenShown());
    EXPECT_EQ(screen.Root()->GetScene(), &t.runtime.SurvivorScene());
    EXPECT_EQ(screen.ScreenCanvas()->Mode, RenderMode::ScreenSpace);
    EXPECT_GT(screen.ScreenCanvas()->SortOrder, game.GetComponent<Canvas>()->SortOrder);
    // The backdrop fills the window.
    ui.LayoutNow();
    const Rect backdrop = screen.Backdrop()->Host().GetComponent<RectTransform>()->ScreenRect();
    EXPECT_EQ(backdrop, Rect(0, 0, 1280, 720));

    EXPECT_EQ(CountdownText(), "Награда через 5 с");
    EXPECT_FLOAT_EQ(screen.ProgressBar()->FillAmount, 0.0f);
    EXPECT_FALSE(CloseButtonShown());

    Seconds(1.5);  // 3.5 s left: the whole seconds round up
    EXPECT_EQ(CountdownText(), "Награда через 4 с");
    EXPECT_NEAR(screen.ProgressBar()->FillAmount, 0.3f, 0.005f);
    EXPECT_FALSE(CloseButtonShown());  // it comes after 2 s

    // A scene switch in the middle leaves the advertisement on screen.
    t.runtime.LoadScene("Arena");
    Seconds(0.75);
    ASSERT_EQ(t.runtime.ActiveScene().Name(), "Arena");
    EXPECT_EQ(t.runtime.Find("GameCanvas"), nullptr);
    ASSERT_NE(screen.Root(), nullptr);
    EXPECT_TRUE(ScreenShown());
    EXPECT_TRUE(CloseButtonShown());
    EXPECT_EQ(CountdownText(), "Награда через 3 с");
    EXPECT_TRUE(events.list == std::vector<std::string>{"displayed"}) << ::testing::PrintToString(events.list);
}

TEST_F(AdScreenTest, ClosingEarlyHidesTheAdvertisementWithoutAReward) {
    ASSERT_NO_FATAL_FAILURE(ShowAd(t, ads));
    // Where the close button will be: before it is shown a press there does nothing.
    const Vector2 closeCorner{1280 - 56, 56};
    Tap(ui, closeCorner);
    Seconds(1);
    EXPECT_TRUE(ScreenShown());
    EXPECT_EQ(events.Count("hidden"), 0u);

    Seconds(1.5);
    ASSERT_TRUE(CloseButtonShown());
    const Vector2 close = CentreOf(ui, screen.CloseButton()->Host());
    EXPECT_NEAR(close.x, closeCorner.x, 1);
    EXPECT_NEAR(close.y, closeCorner.y, 1);
    Tap(ui, close);
    EXPECT_FALSE(CloseButtonShown());  // at once, so it cannot be pressed twice
    t.Frames(1);
    EXPECT_FALSE(screen.IsPresented());
    EXPECT_FALSE(ScreenShown());
    EXPECT_FALSE(screen.ScreenCanvas()->IsActiveAndEnabled());
    Seconds(5);
    EXPECT_TRUE(events.list == (std::vector<std::string>{"displayed", "hidden"}))
        << ::testing::PrintToString(events.list);
}

TEST_F(AdScreenTest, ClickingTheAdvertisementReportsOneClickAndSaysItIsOpening) {
    ASSERT_NO_FATAL_FAILURE(ShowAd(t, ads));
    EXPECT_FALSE(screen.OpeningNote()->ActiveInHierarchy());
    SceneObject& poster = screen.ClickArea()->Host();
    Tap(ui, CentreOf(ui, poster));
    EXPECT_TRUE(screen.OpeningNote()->ActiveInHierarchy());
    // Again, on its name and in a corner of the poster: still one click for this advertisement.
    Tap(ui, CentreOf(ui, *poster.FindChild("ProductName")));
    const Rect posterRect = poster.GetComponent<RectTransform>()->ScreenRect();
    Tap(ui, {posterRect.x + 30, posterRect.YMax() - 30});
    screen.ClickArea()->Click();
    Seconds(1.2);
    EXPECT_EQ(events.Count("clicked"), 1u);
    // Clicking neither closes the advertisement nor stops its countdown.
    EXPECT_TRUE(ScreenShown());
    EXPECT_EQ(CountdownText(), "Награда через 4 с");
    Seconds(4);
    EXPECT_EQ(events.Count("reward"), 1u);
}

// Played to the end at any time scale (a paused game included), the advertisement grants the
// reward, stays until the player closes it, and the same screen shows the next one afresh.
class AdScreenTimeScaleTest : public AdScreenTest, public ::testing::WithParamInterface<float> {};

TEST_P(AdScreenTimeScaleTest, PlayedToTheEndItRewardsWaitsForTheCloseAndIsReusedForTheNext) {
    t.runtime.GetTime().SetTimeScale(GetParam());
    ASSERT_NO_FATAL_FAILURE(ShowAd(t, ads));
    Tap(ui, CentreOf(ui, screen.ClickArea()->Host()));
    SceneObject* firstRoot = screen.Root();

    Seconds(2.2);
    EXPECT_EQ(CountdownText(), "Награда через 3 с");
    Seconds(2.3);
    EXPECT_EQ(CountdownText(), "Награда через 1 с");
    EXPECT_EQ(events.Count("reward"), 0u);
    Seconds(0.6);
    EXPECT_EQ(events.Count("reward"), 1u);
    EXPECT_EQ(CountdownText(), AdScreen::RewardGrantedText);
    EXPECT_FLOAT_EQ(screen.ProgressBar()->FillAmount, 1.0f);
    EXPECT_TRUE(CloseButtonShown());
    // In a window nobody is hurried: it stays until closed.
    Seconds(3);
    EXPECT_TRUE(screen.IsPresented());
    EXPECT_EQ(events.Count("hidden"), 0u);

    Tap(ui, CentreOf(ui, screen.CloseButton()->Host()));
    t.Frames(1);
    EXPECT_FALSE(ScreenShown());
    EXPECT_TRUE(events.list == (std::vector<std::string>{"displayed", "clicked", "reward", "hidden"}))
        << ::testing::PrintToString(events.list);

    // The next advertisement: the same widgets, reset.
    ASSERT_NO_FATAL_FAILURE(ShowAd(t, ads, "get_x2_reward"));
    EXPECT_EQ(screen.Root(), firstRoot);
    EXPECT_EQ(t.runtime.FindObjectsOfType<Canvas>(true).size(), 1u);
    EXPECT_TRUE(ScreenShown());
    EXPECT_EQ(CountdownText(), "Награда через 5 с");
    EXPECT_LT(screen.ProgressBar()->FillAmount, 0.01f);
    EXPECT_FALSE(CloseButtonShown());
    EXPECT_FALSE(screen.OpeningNote()->ActiveInHierarchy());
    Tap(ui, CentreOf(ui, screen.ClickArea()->Host()));
    t.Frames(1);
    EXPECT_EQ(events.Count("clicked"), 2u);  // one per advertisement
}

INSTANTIATE_TEST_SUITE_P(TimeScales, AdScreenTimeScaleTest, ::testing::Values(1.0f, 0.0f),
                         [](const ::testing::TestParamInfo<float>& info) {
                             return info.param == 0.0f ? std::string("Paused") : std::string("Running");
                         });

TEST_F(AdScreenTest, TheBackdropBlocksEveryWidgetUnderIt) {
    SceneObject& game = t.runtime.CreateObject("GameCanvas");
    game.AddComponent<RectTransform>();
    game.AddComponent<Canvas>()->SortOrder = 500;
    SceneObject& play = t.runtime.CreateObject("PlayButton", &game);
    play.AddComponent<RectTransform>()->Stretch();
    play.AddComponent<Image>();
    int plays = 0;
    play.AddComponent<Button>()->OnClick.AddListener([&] { ++plays; });
    // Where only the backdrop is (corners, the edges, over the countdown's label), and where the
    // close button would be before it is shown.
    const Vector2 points[] = {{5, 5}, {1275, 715}, {640, 700}, {640, 608}, {20, 360}, {1224, 56}};
    for (Vector2 p : points) Tap(ui, p);
    EXPECT_EQ(plays, 6);  // nothing covers the game yet

    ASSERT_NO_FATAL_FAILURE(ShowAd(t, ads));
    plays = 0;
    for (Vector2 p : points) {
        EXPECT_EQ(ui.Raycast(p), &screen.Backdrop()->Host()) << p.x << ", " << p.y;
        Tap(ui, p);
    }
    EXPECT_EQ(plays, 0);
    t.Frames(1);
    EXPECT_EQ(events.Count("clicked"), 0u);
    EXPECT_EQ(events.Count("hidden"), 0u);

    // Gone again: the game takes its presses.
    Seconds(2.1);
    Tap(ui, CentreOf(ui, screen.CloseButton()->Host()));
    t.Frames(1);
    ASSERT_FALSE(ScreenShown());
    for (Vector2 p : points) Tap(ui, p);
    EXPECT_EQ(plays, 6);
}

TEST_F(AdScreenTest, KeysReachNothingUnderTheAdvertisementAndCloseItOnceItMayBeClosed) {
    SceneObject& game = t.runtime.CreateObject("GameCanvas");
    game.AddComponent<RectTransform>();
    game.AddComponent<Canvas>()->SortOrder = 500;
    SceneObject& play = t.runtime.CreateObject("PlayButton", &game);
    play.AddComponent<RectTransform>()->Place({0.5f, 0.5f}, {0, 0}, {200, 80});
    play.AddComponent<Image>();
    int plays = 0;
    play.AddComponent<Button>()->OnClick.AddListener([&] { ++plays; });
    EXPECT_TRUE(ui.Navigate(UiNavigation::Submit));
    EXPECT_EQ(plays, 1);

    ASSERT_NO_FATAL_FAILURE(ShowAd(t, ads));
    // During the countdown every key is swallowed: nothing beneath is pressed, the poster (the
    // advertiser's page) is never focused, the advertisement stays.
    for (UiNavigation k : {UiNavigation::Down, UiNavigation::Next, UiNavigation::Submit, UiNavigation::Cancel})
        ui.Navigate(k);
    EXPECT_TRUE(ui.Navigate(UiNavigation::Cancel)) << "taken, so Escape does not also leave a match";
    EXPECT_EQ(ui.FocusedWidget(), nullptr);
    t.Frames(1);
    EXPECT_EQ(plays, 1);
    EXPECT_EQ(events.Count("clicked"), 0u);
    EXPECT_TRUE(ScreenShown());

    Seconds(2.1);
    ASSERT_TRUE(CloseButtonShown());
    ui.RefreshFocus();
    EXPECT_EQ(ui.FocusedWidget(), &screen.CloseButton()->Host());
    EXPECT_TRUE(ui.Navigate(UiNavigation::Cancel));
    t.Frames(1);
    EXPECT_FALSE(ScreenShown());
    EXPECT_EQ(events.Count("hidden"), 1u);
    EXPECT_EQ(plays, 1);
    ui.RefreshFocus();
    EXPECT_EQ(ui.FocusedWidget(), &play) << "the game has the keys again";
}

TEST(AdScreenAttach, NeedsTheAdvertisingProviderAndTheUiAndAttachesOnce) {
    {
        Testing::TestRuntime t;
        t.runtime.AddSystem<UiSystem>(t.runtime);
        EXPECT_THROW(AdScreen::Attach(t.runtime), InvalidOperationException);
    }
    {
        Testing::TestRuntime t;
        t.runtime.AddSystem<SimulatedAdsProvider>(t.runtime, Simulation());
        EXPECT_THROW(AdScreen::Attach(t.runtime), InvalidOperationException);
        EXPECT_EQ(t.runtime.GetSystem<AdScreen>(), nullptr);
    }
    Testing::TestRuntime t;
    auto& ads = t.runtime.AddSystem<SimulatedAdsProvider>(t.runtime, Simulation());
    t.runtime.AddSystem<UiSystem>(t.runtime);
    AdScreen& screen = AdScreen::Attach(t.runtime);
    EXPECT_EQ(&AdScreen::Attach(t.runtime), &screen);
    // Presented through the provider (a provider without a presenter closes at the end by itself).
    ASSERT_NO_FATAL_FAILURE(ShowAd(t, ads));
    EXPECT_TRUE(screen.IsPresented());
    EXPECT_EQ(ads.CurrentAd()->Placement(), "main_menu_soft");
    t.Frames(6 * FramesPerSecond);
    EXPECT_TRUE(screen.IsPresented());
    ASSERT_NE(ads.CurrentAd(), nullptr);
    EXPECT_TRUE(ads.CurrentAd()->IsFinished());
}

}  // namespace
