// The match screens in the real arena, played headless from the menu: a death, its delay, the
// countdown and the statistics; continues; Battle Royale deaths and wins; leaving mid-count-up.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Ads/AdsComponent.h"
#include "Character/Character.h"
#include "Character/PlayerInfo.h"
#include "Character/Score.h"
#include "Events/EventManager.h"
#include "Managers/GameSystems.h"
#include "Room/DeathmatchRoom.h"
#include "Room/Room.h"
#include "Room/RoomManager.h"
#include "Settings/PlayerProfile.h"
#include "MatchFixture.h"
#include "UI/AdLoadingPanel.h"
#include "UI/GameModePanel.h"
#include "UI/KillsAndCoinsPanel.h"
#include "UI/RespawnPanel.h"
#include "UI/RewardUi.h"
#include "UI/RoomCanvas.h"
#include "UI/StatisticsUi.h"
#include "UI/StatisticsValue.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/services/PlatformServices.h"
#include "engine/services/ServicesConfig.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

using namespace Development;

namespace {

// The caller passes the seed in, so a test's arena starts from the same random state on each run,
// while the data comes from the source tree and not from a copy.
Engine::RuntimeOptions RealData(uint64_t seed) {
    Engine::RuntimeOptions options;
    options.dataDir = THICKET_SOURCE_DATA_DIR;
    options.seed = seed;
    return options;
}

// The game on a fresh data folder, in the arena of one mode with a few bots that do not fight
// (so only the test decides who dies).
class ArenaTest : public ::testing::Test {
protected:
    // Quick simulated videos: filled at once, two seconds long.
    static Engine::AdsSimulationSettings QuickAds(float fillRate = 1.0f, double loadSeconds = 0.5) {
        // The times are in seconds and a frame is a sixtieth of one, so a two-second video takes
        // about 120 frames. The frame limits in the video tests leave room for that, and longer
        // videos or loads would need higher limits there.
        Engine::AdsSimulationSettings ads;
        ads.InitializeSeconds = 0.1;
        ads.LoadLatencySeconds = loadSeconds;
        // Without jitter the loading time is exactly loadSeconds, so a test can tell beforehand
        // whether a video is still loading at a given frame.
        ads.LoadLatencyJitterSeconds = 0;
        ads.FillRate = fillRate;
        ads.AdDurationSeconds = 2;
        return ads;
    }
    // Takes the same way in as a player: the menu scene, a click on a mode button, then the arena.
    // It returns void because the ASSERT macros need that, and it must run before the other
    // helpers, since the pointers they use are filled in here.
    void Enter(Room::RoomMode mode, int bots, Engine::AdsSimulationSettings ads = QuickAds()) {
        Engine::ServicesConfig config =
            Engine::ServicesConfig::Load(std::filesystem::path(THICKET_SOURCE_DATA_DIR) / "ProjectSettings/Services.json");
        // The settings read from the project file are overridden here, before the configuration is
        // moved into the services options and handed to the game systems.
        config.AdsSimulation = ads;
        config.Remote.Source.clear();
        config.Network = Engine::NetworkMode::Online;
        Engine::PlatformServicesOptions services;
        // The store starts in an empty temporary folder, so progress saved by another test does
        // not leak into the amounts compared here.
        services.DataFolder = folder.Path();
        services.Config = std::move(config);
        Managers::InstallGameSystems(rt, std::move(services));
        rt.GetSystem<Engine::UiSystem>()->DrawHeadless = false;
        rt.LoadScene("MenuScene");
        rt.RunFrames(45);
        auto* modes = rt.FindObjectOfType<UI::GameModePanel>();
        ASSERT_NE(modes, nullptr);
        // The listener is registered before the click because the number of bots has to be set
        // while the arena scene loads, before its characters are counted below. It runs for
        // whichever scene loads meanwhile, hence the null checks on both objects.
        const uint64_t listener = rt.AddSceneLoadedListener([this, bots](Engine::Scene&) {
            if (auto* rooms = rt.FindObjectOfType<Room::RoomManager>()) rooms->NumberOfBots = bots;
            if (auto* game = Managers::GameManager::Instance()) game->EnableBotAttack = false;
        });
        (mode == Room::RoomMode::BattleRoyale ? modes->BattleRoyaleButton : modes->DeathmatchButton)->Click();
        // The click does not change the scene at once, so frames run until it does, for at most
        // two seconds. The assertion after the loop tells an arrival from a timeout.
        for (int i = 0; i < 120 && rt.ActiveScene().Name() != "DM_Canyon"; ++i) rt.RunFrames(1);
        // Removed here so that later scene loads, such as the return to the menu, no longer set
        // the bot count.
        rt.RemoveSceneLoadedListener(listener);
        ASSERT_EQ(rt.ActiveScene().Name(), "DM_Canyon");
        rt.RunFrames(5);
        screens = rt.FindObjectOfType<UI::RoomCanvas>();
        rooms = rt.FindObjectOfType<Room::RoomManager>();
        profile = rt.FindObjectOfType<Settings::PlayerProfile>();
        ASSERT_TRUE(screens && rooms && profile);
        // The tests rely on this layout: the player is at index 0 and the bots follow from index
        // 1, so a match with 3 bots has 4 characters.
        ASSERT_EQ(rooms->Characters.size(), static_cast<size_t>(bots + 1));
        player = rooms->Characters.front().Get();
        ASSERT_TRUE(player && player->IsPlayer);
        Events::EventManager::OnMatchLeft.AddListener(countLeaves);
    }
    // The event is static and outlives the fixture, while the callback captures this. Left
    // registered, it would count into a destroyed object in a later test.
    void TearDown() override { Events::EventManager::OnMatchLeft.RemoveListener(countLeaves); }

    // Goes through the ordinary damage path with far more damage than a character can take, so the
    // game's own death handling runs. The character must be dead when TakeDamage returns, without
    // a frame in between. A null killer means that nobody is credited.
    void Kill(Character::Character& victim, Engine::SceneObject* killer = nullptr) {
        Testing::Blow blow(100000, killer);
        victim.TakeDamage(&blow);
        ASSERT_TRUE(victim.IsDead);
    }
    // Frames until `done`, at most `limit`; the number of frames it took.
    int RunUntil(const std::function<bool()>& done, int limit = 1200) {
        int frames = 0;
        // The condition is tested before the first frame, so 0 comes back if it already holds. A
        // return equal to the limit can also mean that it was never met, which is why callers
        // check the state again afterwards.
        while (!done() && frames < limit) {
            rt.RunFrames(1);
            ++frames;
        }
        return frames;
    }
    // Looks at the whole hierarchy, so a panel under a hidden parent counts as hidden, and so does
    // an empty reference.
    bool Shown(const Engine::Ref<Engine::SceneObject>& panel) const { return panel && panel->ActiveInHierarchy(); }
    UI::RespawnPanel& Offers() const { return *screens->GameOverPanel->GetComponent<UI::RespawnPanel>(); }
    UI::RewardUi& Reward() const { return *screens->StatisticsPanel->GetComponent<UI::RewardUi>(); }
    // "Label=Value" of every statistics row, in order.
    std::string Rows() const {
        std::string out;
        auto* statistics = screens->StatisticsPanel->GetComponent<UI::StatisticsUi>();
        for (size_t i = 0; i < statistics->Statistics->ChildCount(); ++i) {
            const Engine::SceneObject* row = statistics->Statistics->Child(i);
            // Hidden rows are left out, so the text begins with the first visible one. That lets
            // the tests compare its start with "Time=" or "Place=4 ", where the closing space
            // rules out a place such as 40.
            if (!row->ActiveSelf()) continue;
            const auto* values = row->GetComponent<UI::StatisticsValue>();
            out += (out.empty() ? "" : " ") + values->Label->GetText() + "=" + values->Value->GetText();
        }
        return out;
    }
    // Reads the preference store and not the profile, which shows what was really saved. The 500
    // and the 0 below are returned as long as nothing has been stored under the key.
    int StoredSoftCoins() const { return rt.GetSystem<Engine::PreferenceStore>()->GetInt("SoftCoins", 500); }
    int StoredExp() const { return rt.GetSystem<Engine::PreferenceStore>()->GetInt("Exp", 0); }

    // Declared before the runtime and therefore destroyed after it, so the folder still exists
    // while the runtime shuts down.
    Testing::TempDir folder;
    Engine::Runtime rt{RealData(4)};
    // These pointers are set by Enter and refer to objects found in the arena. After a change of
    // scene the objects have to be looked up again.
    UI::RoomCanvas* screens = nullptr;
    Room::RoomManager* rooms = nullptr;
    Settings::PlayerProfile* profile = nullptr;
    Character::Character* player = nullptr;
    int leaves = 0;
    // Kept as a member because TearDown must pass the same callback to RemoveListener that Enter
    // passed to AddListener.
    Events::LeaveMatchEvent::Callback countLeaves{[this](Room::Room*) { ++leaves; }};
};

TEST_F(ArenaTest, ADeathmatchDeathWaitsCountsDownFromFiveAndOpensTheStatisticsWithTheRewardPaidOnce) {
    Enter(Room::RoomMode::Deathmatch, 3);
    // Rewards are measured as differences from these values, so the test does not depend on the
    // starting balance.
    const int coinsBefore = profile->SoftCoins(), expBefore = StoredExp();
    Kill(*rooms->Characters[1], &player->Host());  // one kill for the statistics
    rt.RunFrames(90);
    Kill(*player);
    EXPECT_FALSE(Shown(screens->GameOverPanel));
    // The game-over panel after GameOverPanelDelay (2 s), its countdown at "5" in its first frame.
    const int delay = RunUntil([&] { return Shown(screens->GameOverPanel); });
    // Two seconds at 60 frames each make 120, with one frame of tolerance for rounding.
    EXPECT_NEAR(delay, 120, 1);
    EXPECT_EQ(screens->LeaveMatchTimer->GetText(), "5");
    EXPECT_TRUE(screens->IsCountdownRunning());
    EXPECT_TRUE(Shown(Offers().WatchAdsPanel));  // the first death offers the video
    EXPECT_FALSE(Shown(Offers().RespawnForHardCoinsPanel));
    EXPECT_FALSE(Shown(Offers().NotEnoughHardCoinsPanel));
    // It shows "0" below half a second and leaves in the first frame after the five seconds.
    float left = screens->LeaveMatchTime - 1.0f / 60.0f;
    int frames = 0;
    // Mirrors the countdown frame by frame. The panel's first frame is already taken off, so after
    // n steps 5 - (n + 1) / 60 seconds are left, which reaches zero at n = 299. Summing floats can
    // move that by one step, hence the tolerance below.
    while (left > 0.0f) {
        rt.RunFrames(1);
        ++frames;
        left -= 1.0f / 60.0f;
        ASSERT_FALSE(screens->IsMatchLeft()) << "left early, " << left << " s before the end";
        // The expected text comes from the canvas's own rounding function, so this checks the
        // timing. The literal "5" before the loop and "0" after it pin down the ends.
        EXPECT_EQ(screens->LeaveMatchTimer->GetText(), std::to_string(UI::RoomCanvas::CountdownSeconds(left))) << left;
    }
    EXPECT_EQ(screens->LeaveMatchTimer->GetText(), "0");
    rt.RunFrames(1);
    EXPECT_TRUE(screens->IsMatchLeft());
    EXPECT_NEAR(frames, 299, 1);
    // A countdown that runs out counts as a normal end, while leaving through the menu gives
    // "leave".
    EXPECT_EQ(player->LeaveType, "normal");
    EXPECT_FALSE(Shown(screens->GameOverPanel));
    ASSERT_TRUE(Shown(screens->StatisticsPanel));
    EXPECT_EQ(Rows().substr(0, 5), "Time=");
    EXPECT_NE(Rows().find(" Kills=1 Level=1"), std::string::npos) << Rows();
    // What the count-up ends on is what was paid, once.
    RunUntil([&] { return !Reward().IsCounting(); });
    const int paidCoins = profile->SoftCoins() - coinsBefore, paidExp = StoredExp() - expBefore;
    EXPECT_EQ(Reward().SoftCoinText->GetText(), fmt::format("+{}", paidCoins));
    EXPECT_EQ(Reward().LevelText->GetText(), fmt::format("+{}", paidExp));
    // That is 10 for the kill plus 30. Three kills at level 2 give 3 x 10 + 30 = 60 in the tests
    // further down.
    EXPECT_EQ(paidExp, 40);  // one kill at level 1
    // Ten more seconds, long enough for a second countdown to run out and pay again if one were
    // still active.
    rt.RunFrames(600);
    EXPECT_EQ(leaves, 1);
    EXPECT_EQ(profile->SoftCoins() - coinsBefore, paidCoins);
    EXPECT_EQ(StoredSoftCoins(), profile->SoftCoins());
}

TEST_F(ArenaTest, AHardCoinContinueIsSoldOnlyWhenItCanHappenAndLeavesNoCountdownBehind) {
    Enter(Room::RoomMode::Deathmatch, 3);
    profile->SetHardCoins(5);
    // Two deaths continued (as a granted video would), the third offers hard coins.
    for (int death = 0; death < 2; ++death) {
        Kill(*player);
        RunUntil([&] { return Shown(screens->GameOverPanel); });
        EXPECT_TRUE(Shown(Offers().WatchAdsPanel)) << death;
        // Called directly, without a video, because this test is about which offer follows and not
        // about the advertisement.
        screens->Respawn();
        screens->Respawn();  // one continue per death, however often it is asked for
        rt.RunFrames(2);
        ASSERT_FALSE(player->IsDead) << death;
        EXPECT_FALSE(Shown(screens->GameOverPanel));
    }
    EXPECT_TRUE(dynamic_cast<Room::DeathmatchRoom*>(rooms->CurrentRoom())->IsContinueUsed);
    Kill(*player);
    RunUntil([&] { return Shown(screens->GameOverPanel); });
    ASSERT_TRUE(Shown(Offers().RespawnForHardCoinsPanel));  // 5 coins cover the price of 5
    EXPECT_FALSE(Shown(Offers().WatchAdsPanel));
    EXPECT_EQ(Offers().CostText->GetText(), "5");
    // The button and the method behind it are both used, with no frame between them, so the second
    // request meets the state the first one left.
    Offers().BuyButton->Click();
    Offers().BuyRespawnForHardCoins();  // pressed twice: paid once
    EXPECT_EQ(profile->HardCoins(), 0);
    rt.RunFrames(2);
    EXPECT_FALSE(player->IsDead);
    EXPECT_FALSE(screens->IsCountdownRunning());
    // No countdown of that death ends the match later.
    rt.RunFrames(60 * 10);
    // Ten seconds have passed, twice the length of the countdown, so one left over from the bought
    // continue would have ended the match by now.
    EXPECT_FALSE(screens->IsMatchLeft());
    EXPECT_EQ(leaves, 0);
    // The next death: not enough left, and the purchase does nothing.
    Kill(*player);
    RunUntil([&] { return Shown(screens->GameOverPanel); });
    EXPECT_TRUE(Shown(Offers().NotEnoughHardCoinsPanel));
    Offers().BuyRespawnForHardCoins();
    // The balance stays at 0 and does not drop to -5.
    EXPECT_EQ(profile->HardCoins(), 0);
    EXPECT_TRUE(player->IsDead);
    // Leaving, then asking again: nothing is sold for a continue that cannot happen.
    profile->SetHardCoins(50);
    // The match is left inside the click itself, so the count is already 1 before another frame
    // runs.
    screens->LeaveMatchButton->Click();
    EXPECT_EQ(leaves, 1);
    EXPECT_FALSE(Shown(screens->GameOverPanel));
    // With 50 coins the price of 5 is covered, so a refusal here can come only from the match
    // having been left. The two calls after it try the other ways to a continue.
    Offers().BuyRespawnForHardCoins();
    screens->RespawnClicked();
    screens->Respawn();
    rt.RunFrames(2);
    EXPECT_EQ(profile->HardCoins(), 50);
    EXPECT_TRUE(player->IsDead);
    EXPECT_EQ(leaves, 1);
}

TEST_F(ArenaTest, LeavingThroughTheMenuWhileDeadPaysOnceAndHidesEveryPanel) {
    Enter(Room::RoomMode::Deathmatch, 3);
    const int coinsBefore = profile->SoftCoins();
    Kill(*player);
    // Half a second after the death, so the two-second delay of the game-over panel is still
    // running when the menu opens.
    rt.RunFrames(30);
    screens->OpenMenu();
    ASSERT_TRUE(Shown(screens->MenuPanel));
    screens->ToMainMenuButton->Click();
    EXPECT_EQ(leaves, 1);
    EXPECT_EQ(player->LeaveType, "leave");
    EXPECT_GT(profile->SoftCoins(), coinsBefore);
    EXPECT_FALSE(Shown(screens->MenuPanel));
    EXPECT_TRUE(Shown(screens->StatisticsPanel));
    // The delayed game-over of that death never comes, nor a second leave.
    rt.RunFrames(60 * 8);
    // The eight seconds cover the 1.5 seconds left of the delay plus a full five-second countdown,
    // so both would have shown up by now.
    EXPECT_FALSE(Shown(screens->GameOverPanel));
    EXPECT_TRUE(Shown(screens->StatisticsPanel));
    EXPECT_EQ(leaves, 1);
    // Once the match is left, the menu must stay closed over the statistics.
    screens->OpenMenu();
    EXPECT_FALSE(Shown(screens->MenuPanel));
}

TEST_F(ArenaTest, ABattleRoyaleDeathLeavesOnceAfterTheDelayWithThePlaceOfOnePlusTheOthersAlive) {
    // Four bots and the player make five. After one bot's death three others are alive when the
    // player dies, so the place is 1 + 3 = 4.
    Enter(Room::RoomMode::BattleRoyale, 4);
    const int coinsBefore = profile->SoftCoins();
    Kill(*rooms->Characters[1]);  // three bots still stand
    Kill(*player);
    // One second is still within the delay, so neither the leave nor a panel may have come yet.
    rt.RunFrames(60);
    EXPECT_EQ(leaves, 0);
    EXPECT_FALSE(Shown(screens->GameOverPanel));
    RunUntil([&] { return leaves > 0; });
    EXPECT_FALSE(Shown(screens->GameOverPanel));  // no continue in this mode
    ASSERT_TRUE(Shown(screens->StatisticsPanel));
    EXPECT_EQ(Rows().substr(0, 8), "Place=4 ");
    EXPECT_GT(profile->SoftCoins(), coinsBefore);
    const int paid = profile->SoftCoins();
    // The others fight on to the finish; nothing is paid again.
    Kill(*rooms->Characters[2]);
    // This leaves a single bot standing, which decides the match. The player's place was settled
    // at their own death and must not move up as others fall.
    Kill(*rooms->Characters[3]);
    rt.RunFrames(300);
    EXPECT_EQ(leaves, 1);
    EXPECT_EQ(profile->SoftCoins(), paid);
    EXPECT_EQ(Rows().substr(0, 8), "Place=4 ");
}

TEST_F(ArenaTest, TheRunnerUpWhoseDeathEndsTheBattleRoyaleReadsPlaceTwo) {
    // Here the player's death and the end of the match fall together, two reasons to leave that
    // must still give one leave. With one bot alive the place is 1 + 1 = 2.
    Enter(Room::RoomMode::BattleRoyale, 2);
    Kill(*rooms->Characters[1]);
    Kill(*player);  // one bot left: the match finishes at this death
    EXPECT_TRUE(rooms->CurrentRoom()->IsMatchFinished);
    RunUntil([&] { return leaves > 0; });
    ASSERT_TRUE(Shown(screens->StatisticsPanel));
    EXPECT_EQ(Rows().substr(0, 8), "Place=2 ");
    rt.RunFrames(120);
    EXPECT_EQ(leaves, 1);
}

TEST_F(ArenaTest, ABattleRoyaleWinPaysOnceForEveryKillAndReadsPlaceOne) {
    Enter(Room::RoomMode::BattleRoyale, 3);
    const int expBefore = StoredExp();
    // Starts at 1 to skip the player, who is credited with each kill, so the last one makes the
    // player the sole survivor.
    for (size_t i = 1; i < rooms->Characters.size(); ++i) {
        Kill(*rooms->Characters[i], &player->Host());
        rt.RunFrames(10);
    }
    // The short limit is part of the check: a win must not wait for the two-second delay that
    // follows a death.
    RunUntil([&] { return leaves > 0; }, 10);
    EXPECT_EQ(leaves, 1);
    EXPECT_EQ(player->LeaveType, "normal");
    ASSERT_TRUE(Shown(screens->StatisticsPanel));
    EXPECT_EQ(player->PlayerInfo->Kills, 3);
    EXPECT_EQ(Rows().substr(0, 8), "Place=1 ");
    EXPECT_NE(Rows().find(" Kills=3 Level=2"), std::string::npos) << Rows();  // 450 score: level 2
    EXPECT_EQ(StoredExp() - expBefore, 60);  // three kills at level 2 (R 0): 3 x 10 + 30
    RunUntil([&] { return !Reward().IsCounting(); });
    EXPECT_EQ(Reward().LevelText->GetText(), "+60");
    rt.RunFrames(300);
    EXPECT_EQ(leaves, 1);
}

TEST_F(ArenaTest, LeavingTheStatisticsInTheMiddleOfTheCountUpKeepsTheWholeRewardStored) {
    Enter(Room::RoomMode::Deathmatch, 3);
    for (int i = 1; i <= 3; ++i) Kill(*rooms->Characters[static_cast<size_t>(i)], &player->Host());
    rt.RunFrames(30);
    screens->OpenMenu();
    screens->ToMainMenuButton->Click();
    // Taken right after the click and before a frame runs. The reward is stored in full on
    // leaving, and the count-up afterwards is only its display.
    const int storedExp = StoredExp(), storedCoins = StoredSoftCoins();
    rt.RunFrames(10);
    // Makes sure the exit below really interrupts the count-up. If it had already finished, the
    // test would prove nothing.
    ASSERT_TRUE(Reward().IsCounting());
    screens->ExitButton->Click();
    for (int i = 0; i < 120 && rt.ActiveScene().Name() != "MenuScene"; ++i) rt.RunFrames(1);
    ASSERT_EQ(rt.ActiveScene().Name(), "MenuScene");
    EXPECT_EQ(StoredExp(), storedExp);
    EXPECT_EQ(StoredSoftCoins(), storedCoins);
    // The profile is looked up again in the menu, so this also checks that the stored experience
    // is what the game goes on with.
    EXPECT_EQ(rt.FindObjectOfType<Settings::PlayerProfile>()->PlayerExp(), storedExp);
    EXPECT_EQ(storedExp, 60);  // three kills at level 2
}

// ---- Continues and the doubling for a video ----

TEST_F(ArenaTest, AReadyVideoContinuesOnceItIsWatchedAndNoCountdownOutlivesIt) {
    Enter(Room::RoomMode::Deathmatch, 3);
    Ads::AdsComponent* ads = Ads::AdsComponent::Instance();
    ASSERT_NE(ads, nullptr);
    // A video must be ready before the death, because otherwise the button would open the waiting
    // panel in place of the video.
    RunUntil([&] { return ads->IsRewardedAdReady(); }, 120);
    Kill(*player);
    RunUntil([&] { return Shown(screens->GameOverPanel); });
    screens->RespawnButton->Click();
    // A ready video starts within the click and stops the countdown, so the match cannot end while
    // it plays.
    EXPECT_TRUE(ads->IsShowing());
    EXPECT_FALSE(screens->IsCountdownRunning());
    screens->RespawnButton->Click();  // pressed again while it plays: nothing more
    EXPECT_FALSE(screens->Panel->IsOpen());
    // The continue comes when the two-second video ends, so about 120 of these 300 frames are
    // needed.
    RunUntil([&] { return !player->IsDead; }, 300);
    ASSERT_FALSE(player->IsDead);
    EXPECT_FALSE(Shown(screens->GameOverPanel));
    EXPECT_TRUE(dynamic_cast<Room::DeathmatchRoom*>(rooms->CurrentRoom())->IsContinueUsed);
    rt.RunFrames(60 * 10);
    EXPECT_EQ(leaves, 0);
    EXPECT_FALSE(player->IsDead);
}

TEST_F(ArenaTest, WaitingForAVideoThatNeverComesThenClosingRestartsTheFullCountdownOnce) {
    Enter(Room::RoomMode::Deathmatch, 3, QuickAds(0.0f));  // no video is ever filled
    Kill(*player);
    RunUntil([&] { return Shown(screens->GameOverPanel); });
    rt.RunFrames(120);  // two seconds of the countdown gone
    screens->RespawnButton->Click();
    ASSERT_TRUE(screens->Panel->IsOpen());
    EXPECT_FALSE(screens->IsCountdownRunning());
    rt.RunFrames(60 * 10);  // the countdown stays stopped while the panel waits
    EXPECT_EQ(leaves, 0);
    screens->RespawnButton->Click();  // under the panel: nothing more
    screens->Panel->CloseAdButton->Click();
    EXPECT_FALSE(screens->Panel->IsOpen());
    ASSERT_TRUE(screens->IsCountdownRunning());
    EXPECT_EQ(screens->LeaveMatchTimer->GetText(), "5");  // from its whole length, not the three left
    // Five full seconds are 300 frames. A countdown resumed where it had stopped would leave after
    // about 180 and fail here.
    const int frames = RunUntil([&] { return leaves > 0; });
    EXPECT_NEAR(frames, 300, 2);
    EXPECT_EQ(player->LeaveType, "normal");
    rt.RunFrames(600);
    EXPECT_EQ(leaves, 1);
}

TEST_F(ArenaTest, WaitingForAVideoThatLoadsShowsItAndContinues) {
    Enter(Room::RoomMode::Deathmatch, 3, QuickAds(1.0f, 4.0));
    Kill(*player);
    RunUntil([&] { return Shown(screens->GameOverPanel); });
    Ads::AdsComponent* ads = Ads::AdsComponent::Instance();
    // The first video went to nobody: shown now, the next one takes four seconds to load.
    if (ads->IsRewardedAdReady()) {
        // The empty action means that no continue is granted for this video. It lasts two seconds,
        // less than the five-second countdown, so the death's offer is still open when it ends.
        ads->ShowingRewardedAd(Ads::WeakAction());
        RunUntil([&] { return !ads->IsShowing(); }, 300);
    }
    // The button opens the waiting panel only while no video is ready, so the rest of the test
    // depends on this.
    ASSERT_FALSE(ads->IsRewardedAdReady());
    screens->RespawnButton->Click();
    ASSERT_TRUE(screens->Panel->IsOpen());
    // Loading takes four seconds, or 240 frames, and the video must then start by itself, without
    // another press.
    RunUntil([&] { return ads->IsShowing(); }, 400);
    EXPECT_TRUE(ads->IsShowing());
    RunUntil([&] { return !player->IsDead; }, 400);
    ASSERT_FALSE(player->IsDead);
    EXPECT_FALSE(screens->Panel->IsOpen());
    EXPECT_FALSE(Shown(screens->GameOverPanel));
    rt.RunFrames(60 * 10);
    EXPECT_EQ(leaves, 0);
}

TEST_F(ArenaTest, TheDoubledRewardForAVideoPaysOnceHoweverOftenItIsAskedFor) {
    Enter(Room::RoomMode::Deathmatch, 3);
    Ads::AdsComponent* ads = Ads::AdsComponent::Instance();
    RunUntil([&] { return ads->IsRewardedAdReady(); }, 120);
    for (int i = 1; i <= 3; ++i) Kill(*rooms->Characters[static_cast<size_t>(i)], &player->Host());
    screens->OpenMenu();
    screens->ToMainMenuButton->Click();
    // Taken after the match is left, so the plain reward is already included. What is added from
    // here on is the extra share for the video.
    const int coins = profile->SoftCoins(), exp = StoredExp();
    auto* statistics = screens->StatisticsPanel->GetComponent<UI::StatisticsUi>();
    rt.RunFrames(1);
    statistics->GetX2Button->Click();
    statistics->GetX2Button->Click();
    EXPECT_TRUE(ads->IsShowing());
    RunUntil([&] { return statistics->IsX2Granted(); }, 300);
    ASSERT_TRUE(statistics->IsX2Granted());
    statistics->GetX2Button->Click();
    // Asks again past the button, once through a click and once directly, after the doubling has
    // been granted.
    statistics->Reward();
    RunUntil([&] { return !Reward().IsCounting(); }, 600);
    // Suppose the plain reward is R. Leaving paid R and the video adds R once more, so the
    // difference is R while the text shows 2R. A second payment would make the difference 2R.
    EXPECT_EQ(profile->SoftCoins() - coins, Reward().CoinsReward());
    EXPECT_EQ(StoredExp() - exp, Reward().ExpReward());
    EXPECT_EQ(Reward().SoftCoinText->GetText(), fmt::format("+{}", 2 * Reward().CoinsReward()));
    EXPECT_EQ(Reward().LevelText->GetText(), fmt::format("+{}", 2 * Reward().ExpReward()));
    EXPECT_FALSE(statistics->GetX2Button->Interactable());
}

TEST_F(ArenaTest, TheKillsAndCoinsStartAtTheMatchAndRiseAtOnceWithAKill) {
    Enter(Room::RoomMode::Deathmatch, 3);
    auto* panel = rt.FindObjectOfType<UI::KillsAndCoinsPanel>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->killsText->GetText(), "0");
    EXPECT_EQ(panel->coinsText->GetText(), "30");  // an empty match pays its base
    Kill(*rooms->Characters[1], &player->Host());
    // No frame runs between the kill and this check, so the panel has to update during the kill
    // itself.
    EXPECT_EQ(panel->killsText->GetText(), "1");
    const int before = std::stoi(panel->coinsText->GetText());
    Kill(*rooms->Characters[2], &player->Host());
    EXPECT_EQ(panel->killsText->GetText(), "2");
    // Comparing with the amount after the first kill isolates what the second one adds, whatever
    // the first was worth.
    EXPECT_EQ(std::stoi(panel->coinsText->GetText()), before + 50);  // one kill at level 1 (R 0)
    Kill(*rooms->Characters[3]);  // nobody's kill: the texts stay
    EXPECT_EQ(panel->killsText->GetText(), "2");
}

}  // namespace
