// The match screens' rules on small worlds built in code: the leaderboard rows, the countdown
// figures, the level panel, the statistics time, the reward count-up and its doubling, and the
// choice of the continue offer.
#include <climits>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <string>
#include <vector>

#include "Character/PlayerInfo.h"
#include "Character/Score.h"
#include "MatchFixture.h"
#include "Room/DeathmatchRoom.h"
#include "Room/ISpawnManager.h"
#include "Room/RoomManager.h"
#include "Settings/PlayerProfile.h"
#include "Environment/ZoneManager.h"
#include "UI/BattleRoyaleHud.h"
#include "UI/Leaderboard.h"
#include "UI/LevelPanelUi.h"
#include "UI/RespawnPanel.h"
#include "UI/RewardUi.h"
#include "UI/RoomCanvas.h"
#include "UI/StatisticsUi.h"
#include "engine/core/Exceptions.h"
#include "engine/data/TreeBuilder.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

using namespace Development;
using Testing::Fighter;

namespace {

// Common base of the screen tests: a profile, a room manager, a deathmatch room and helpers that
// build UI pieces from bare objects. No layout file is loaded, so each helper wires by hand the
// references its component needs. Tests fill the manager's Characters list themselves through
// Enlist, and the derived fixtures add a level panel and then a reward panel on top.
class ScreensWorld : public Testing::MatchWorld {
protected:
    ScreensWorld() {
        profile = rt().CreateObject("Profile").AddComponent<Settings::PlayerProfile>();
        Engine::SceneObject& match = rt().CreateObject("Match");
        rooms = match.AddComponent<Room::RoomManager>();
        // An enabled RoomManager fills Characters with its own spawns within the first frames, as
        // the overlay tests rely on. Switched off, it leaves the list to Enlist, so names, scores
        // and order are exactly those of the test.
        rooms->SetEnabled(false);
        room = rt().CreateObject("Room").AddComponent<Room::DeathmatchRoom>();
    }
    // The order of the calls becomes the order of the list, which decides ties on the board. With
    // a score of 0 AddScore is not called at all, so a test cannot count on a score event for such
    // a fighter.
    Fighter* Enlist(const std::string& name, bool player, int score) {
        Fighter* f = MakeFighter(name, {0, 0, 0}, player);
        if (score) f->Score->AddScore(score);
        rooms->Characters.emplace_back(f);
        return f;
    }
    Engine::Text* AddText(Engine::SceneObject& parent, const char* name, const char* text = "") {
        Engine::SceneObject& o = rt().CreateObject(name);
        o.SetParent(&parent);
        auto* t = o.AddComponent<Engine::Text>();
        t->SetText(text);
        return t;
    }
    // The row starts with stale texts, "old" for name and score and "#9" for the place. An
    // assertion can then tell a field that was cleared from one that was not touched: an unused
    // row has to end as "#9" with empty name and score.
    UI::LeaderboardPlace* Row(Engine::SceneObject& parent, const char* name) {
        Engine::SceneObject& o = rt().CreateObject(name);
        o.SetParent(&parent);
        auto* row = o.AddComponent<UI::LeaderboardPlace>();
        row->Image = Engine::Ref<Engine::Image>(o.AddComponent<Engine::Image>());
        row->Nickname = Engine::Ref<Engine::Text>(AddText(o, "Nickname", "old"));
        row->Score = Engine::Ref<Engine::Text>(AddText(o, "Score", "old"));
        row->Place = Engine::Ref<Engine::Text>(AddText(o, "Place", "#9"));
        return row;
    }
    // The canvas, the board and the four rows share one root object, so destroying the canvas's
    // host removes the whole board between two cases.
    UI::RoomCanvas* MakeLeaderboard() {
        Engine::SceneObject& o = rt().CreateObject("Screens");
        auto* canvas = o.AddComponent<UI::RoomCanvas>();
        auto* board = o.AddComponent<UI::Leaderboard>();
        board->FirstPlace = Engine::Ref<UI::LeaderboardPlace>(Row(o, "First"));
        board->SecondPlace = Engine::Ref<UI::LeaderboardPlace>(Row(o, "Second"));
        board->ThirdPlace = Engine::Ref<UI::LeaderboardPlace>(Row(o, "Third"));
        board->PlayerPlace = Engine::Ref<UI::LeaderboardPlace>(Row(o, "Own"));
        canvas->Leaderboard = Engine::Ref<UI::Leaderboard>(board);
        return canvas;
    }
    static std::string TextOf(const Engine::Ref<Engine::Text>& t) { return t ? t->GetText() : "<none>"; }
    // Joins place, name and score with single spaces. A row with its name and score cleared
    // therefore reads "#9" followed by two spaces, and the expected strings must keep both.
    static std::string Describe(const UI::LeaderboardPlace& row) {
        return TextOf(row.Place) + " " + TextOf(row.Nickname) + " " + TextOf(row.Score);
    }

    Settings::PlayerProfile* profile = nullptr;
    Room::RoomManager* rooms = nullptr;
    Room::DeathmatchRoom* room = nullptr;
};

// ---- Leaderboard ----

using LeaderboardTest = ScreensWorld;

// Each case clears out the previous fighters, builds a new board, enlists c0, c1 and so on in the
// order of the scores, and compares the texts of the rows. The names carry the list index, so a
// wrong order among equal scores shows in the name even though the score is the same.
TEST_F(LeaderboardTest, RowsRankByScoreKeepListOrderForTiesAndShowThePlayersOwnRowOnlyBelowThird) {
    struct Case {
        std::vector<int> scores;  // in list (spawn) order
        // Index into scores of the fighter that is the player, or -1 when the list has none.
        int playerIndex;
        std::vector<std::string> top;  // the three rows
        std::string own;                // the player's own row, empty when hidden
    };
    // Traced for the third case: the player is c6 with 10 points, and the six scores 50, 40, 40,
    // 30, 20 and 20 stand above it, so its own row reads "#7 c6 10". In the first two cases the
    // player is already among the top three and the own row stays hidden.
    const std::vector<Case> cases = {
        // The player holds the second 40: ties keep the list order, so it is third.
        {{50, 40, 40, 30, 20, 20, 10, 0}, 2, {"#1 c0 50", "#2 c1 40", "#3 c2 40"}, ""},
        // Listed before the other 40 it is second.
        {{50, 40, 40, 30, 20, 20, 10, 0}, 1, {"#1 c0 50", "#2 c1 40", "#3 c2 40"}, ""},
        // At 10 it is seventh: its own row.
        {{50, 40, 40, 30, 20, 20, 10, 0}, 6, {"#1 c0 50", "#2 c1 40", "#3 c2 40"}, "#7 c6 10"},
        // Equal scores all round: the list order.
        {{0, 0, 0, 0, 0}, 4, {"#1 c0 0", "#2 c1 0", "#3 c2 0"}, "#5 c4 0"},
        // Fewer than three: the lower rows lose name and score, keep their place text.
        {{20, 70}, 0, {"#1 c1 70", "#2 c0 20", "#9  "}, ""},
        {{}, -1, {"#9  ", "#9  ", "#9  "}, ""},
    };
    for (size_t n = 0; n < cases.size(); ++n) {
        SCOPED_TRACE(n);
        const Case& c = cases[n];
        // The old fighters are destroyed before the list is cleared, because the pointers in
        // fighters went with the previous pass and these references are the last way to reach
        // them.
        for (const auto& ref : rooms->Characters)
            if (ref) rt().Destroy(ref->Host());
        rooms->Characters.clear();
        Frames(1);
        UI::RoomCanvas* canvas = MakeLeaderboard();
        std::vector<Fighter*> fighters;
        for (size_t i = 0; i < c.scores.size(); ++i)
            fighters.push_back(Enlist(fmt::format("c{}", i), static_cast<int>(i) == c.playerIndex, c.scores[i]));
        // Called by hand once the list is complete. A score event during Enlist can only show the
        // fighters listed so far, and a fighter with 0 points adds no score to announce it.
        canvas->UpdateLeaderboard();
        const UI::Leaderboard& board = *canvas->Leaderboard;
        EXPECT_EQ(Describe(*board.FirstPlace), c.top[0]);
        EXPECT_EQ(Describe(*board.SecondPlace), c.top[1]);
        EXPECT_EQ(Describe(*board.ThirdPlace), c.top[2]);
        EXPECT_EQ(board.PlayerPlace->Host().ActiveSelf(), !c.own.empty());
        if (!c.own.empty()) {
            EXPECT_EQ(Describe(*board.PlayerPlace), c.own);
            EXPECT_EQ(board.PlayerPlace->Image->Color, board.PlayerPlaceColor);
        }
        // The background tells the player's row from the others.
        for (const UI::LeaderboardPlace* row : {board.FirstPlace.Get(), board.SecondPlace.Get(), board.ThirdPlace.Get()}) {
            // A cleared row has an empty name and its colour is not checked. With two fighters
            // that skips the third row, and with an empty list all three.
            const std::string name = TextOf(row->Nickname);
            if (name.empty()) continue;
            const bool isPlayer = c.playerIndex >= 0 && name == fmt::format("c{}", c.playerIndex);
            EXPECT_EQ(row->Image->Color, isPlayer ? board.PlayerPlaceColor : board.PlaceColor) << name;
        }
        rt().Destroy(canvas->Host());
    }
}

// The player is first in the list but has 0 points against 100, 50 and 25, so it starts in fourth
// place with its own row. After the change no UpdateLeaderboard call and no frame follows: 150
// points must move it above 100 and hide the own row within AddScore itself.
TEST_F(LeaderboardTest, AScoreChangeReordersTheRowsAtOnce) {
    UI::RoomCanvas* canvas = MakeLeaderboard();
    Fighter* player = Enlist("Player", true, 0);
    Enlist("Bramble", false, 100);
    Enlist("Thorn", false, 50);
    Enlist("Moss", false, 25);
    canvas->UpdateLeaderboard();
    EXPECT_EQ(Describe(*canvas->Leaderboard->PlayerPlace), "#4 Player 0");
    player->Score->AddScore(150);  // a kill: the score event refreshes the board
    EXPECT_EQ(Describe(*canvas->Leaderboard->FirstPlace), "#1 Player 150");
    EXPECT_FALSE(canvas->Leaderboard->PlayerPlace->Host().ActiveSelf());
}

// ---- Countdown, time, level ----

TEST(CountdownTest, TheSecondsShownRoundToTheNearestWithHalvesToEvenAndNeverBelowZero) {
    struct Case {
        float left;
        int shown;
    };
    // The pairs around the halves fix the rounding: 4.5 gives 4 and 3.5 also gives 4, while 2.5
    // gives 2. The screen can thus show 0 with half a second left. 4.983 is 5 seconds less one
    // frame at 60 frames a second and must still read 5; -0.016 is a countdown that ran about one
    // frame past its end and must read 0.
    for (const Case c : {Case{5.0f, 5}, Case{4.983f, 5}, Case{4.5f, 4}, Case{3.5f, 4}, Case{3.49f, 3}, Case{2.5f, 2},
                         Case{1.5f, 2}, Case{0.5f, 0}, Case{0.51f, 1}, Case{0.49f, 0}, Case{0.0f, 0}, Case{-0.016f, 0},
                         Case{-3.0f, 0}})
        EXPECT_EQ(UI::RoomCanvas::CountdownSeconds(c.left), c.shown) << c.left;
}

TEST(StatisticsTimeTest, LifetimesShowAsMinutesAndTwoDigitSeconds) {
    struct Case {
        float seconds;
        const char* shown;
    };
    // The seconds are rounded as a whole, halves to even, before they are split into minutes. 59.5
    // becomes 60 and shows "1:00" rather than "0:60"; 60.5 also becomes 60, and 61.5 becomes 62.
    // Minutes do not roll over into hours: 3725 is 62 times 60 plus 5. Negative times read as
    // zero.
    for (const Case c : {Case{95, "1:35"}, Case{3725, "62:05"}, Case{59.5f, "1:00"}, Case{60.5f, "1:00"},
                         Case{61.5f, "1:02"}, Case{0, "0:00"}, Case{0.5f, "0:00"}, Case{9.6f, "0:10"},
                         Case{-4, "0:00"}, Case{6000, "100:00"}})
        EXPECT_EQ(UI::StatisticsUi::FormatTime(c.seconds), c.shown) << c.seconds;
}

class LevelPanelTest : public ScreensWorld {
protected:
    UI::LevelPanelUi* MakePanel() {
        Engine::SceneObject& o = rt().CreateObject("Level");
        Engine::Text* level = AddText(o, "Label");
        Engine::Text* progress = AddText(o, "Progress");
        Engine::SceneObject& bar = rt().CreateObject("Bar");
        bar.SetParent(&o);
        auto* slider = bar.AddComponent<Engine::Slider>();
        auto* panel = o.AddComponent<UI::LevelPanelUi>();
        panel->LevelText = Engine::Ref<Engine::Text>(level);
        panel->LevelSlider = Engine::Ref<Engine::Slider>(slider);
        panel->LevelProgress = Engine::Ref<Engine::Text>(progress);
        // The references are assigned after AddComponent, so the panel has nowhere to write until
        // this point. Refreshing here lets a test read the texts straight away without running a
        // frame.
        panel->Refresh();
        return panel;
    }
    // Puts the whole panel into one string: label, slider range and value, then progress, as in
    // "LEVEL 3 | 300..600 at 340 | 40/300". The slider figures are cut to whole numbers, so a
    // fraction would not show in a comparison.
    std::string Shown(const UI::LevelPanelUi& p) const {
        return p.LevelText->GetText() + " | " + std::to_string(static_cast<int>(p.LevelSlider->MinValue())) + ".." +
               std::to_string(static_cast<int>(p.LevelSlider->MaxValue())) + " at " +
               std::to_string(static_cast<int>(p.LevelSlider->Value())) + " | " + p.LevelProgress->GetText();
    }
};

// The goals are running totals. 340 has passed 100 and 300, which makes level 3 with the range
// 300..600, and the progress counts from the lower bound: 340 - 300 = 40 out of 300. A goal that
// is met exactly belongs to the next level, so 99 is still level 1 and 100 is level 2 with 0/200.
TEST_F(LevelPanelTest, ThePanelFollowsTheStoredExpAndADisplayedFigureWithoutTouchingTheStore) {
    profile->LevelGoals = {100, 300, 600, 1000};
    profile->SetPlayerExp(340);
    UI::LevelPanelUi* panel = MakePanel();
    EXPECT_EQ(Shown(*panel), "LEVEL 3 | 300..600 at 340 | 40/300");
    profile->SetPlayerExp(99);
    EXPECT_EQ(Shown(*panel), "LEVEL 1 | 0..100 at 99 | 99/100");
    profile->SetPlayerExp(100);
    EXPECT_EQ(Shown(*panel), "LEVEL 2 | 100..300 at 100 | 0/200");
    profile->SetPlayerExp(1200);  // past the last goal of the list: no progress text
    // Past the fourth goal the level is 5 and the slider still gets an upper bound, 1500, that is
    // not in the list. Only the progress text stays blank.
    EXPECT_EQ(Shown(*panel), "LEVEL 5 | 1000..1500 at 1200 | ");
    // A screen's own figure, for as long as it wants it; the stored total stays.
    panel->SetDisplayedExp(340);
    EXPECT_EQ(Shown(*panel), "LEVEL 3 | 300..600 at 340 | 40/300");
    // While a displayed figure is set, a change of the stored total does not reach the panel. The
    // store still takes the 1300, and ClearDisplayedExp brings it onto the panel at once, with no
    // Refresh by the caller.
    profile->SetPlayerExp(1300);
    EXPECT_EQ(Shown(*panel), "LEVEL 3 | 300..600 at 340 | 40/300");
    EXPECT_EQ(profile->GetPlayerExp(), 1300);
    panel->ClearDisplayedExp();
    EXPECT_EQ(Shown(*panel), "LEVEL 5 | 1000..1500 at 1300 | ");
}

// Without goals, 1000 exp gives the same level 5 and range 1000..1500 that the filled list gave
// past its end. The difference is the progress text: here it is written, 0/500, because 1000 lies
// exactly on the lower bound.
TEST_F(LevelPanelTest, AnEmptyGoalListNeverThrowsAndAlwaysShowsTheProgress) {
    profile->LevelGoals.clear();
    profile->SetPlayerExp(1000);
    UI::LevelPanelUi* panel = MakePanel();
    EXPECT_EQ(Shown(*panel), "LEVEL 5 | 1000..1500 at 1000 | 0/500");
}

// ---- The reward count-up and its doubling ----

class RewardCountUpTest : public LevelPanelTest {
protected:
    RewardCountUpTest() {
        Engine::SceneObject& o = rt().CreateObject("Statistics");
        // The object stays inactive while the references are wired and until a test has prepared
        // the profile. Switching it on is what makes the panel work out and count up a reward, as
        // CheckDoubling shows, so it must come after that setup.
        o.SetActive(false);
        coinsText = AddText(o, "Coins");
        expText = AddText(o, "Exp");
        statistics = o.AddComponent<UI::StatisticsUi>();
        reward = o.AddComponent<UI::RewardUi>();
        reward->SoftCoinText = Engine::Ref<Engine::Text>(coinsText);
        reward->LevelText = Engine::Ref<Engine::Text>(expText);
        level = MakePanel();
        // MakePanel builds the level panel as a root object. Under the statistics object it is
        // switched on and off together with the reward texts.
        level->Host().SetParent(&o);
        reward->LevelPanel = Engine::Ref<UI::LevelPanelUi>(level);
        Engine::SceneObject& x2 = rt().CreateObject("X2");
        x2.SetParent(&o);
        x2.AddComponent<Engine::Image>();
        button = x2.AddComponent<Engine::Button>();
        label = AddText(x2, "Label", "x2");
        label->Color.a = 0.6f;
        statistics->GetX2Button = Engine::Ref<Engine::Button>(button);
    }
    // The texts after each frame until the count-up ends (and one frame more).
    std::vector<std::string> Run(int maxFrames = 400) {
        std::vector<std::string> seen;
        // Read before the first frame, because starting a count-up writes the first step at once.
        // Without this entry the list would begin at the second step and the counts of steps would
        // be one short.
        seen.push_back(coinsText->GetText() + " " + expText->GetText());
        // The limit of frames ends the loop even if the counter does not stop, and the caller's
        // check of IsCounting or of the last text then fails.
        for (int i = 0; i < maxFrames && reward->IsCounting(); ++i) {
            Frames(1);
            seen.push_back(coinsText->GetText() + " " + expText->GetText());
            EXPECT_EQ(profile->GetPlayerExp(), storedTotal) << "a step wrote to the store";
        }
        return seen;
    }
    Engine::Text* coinsText = nullptr;
    Engine::Text* expText = nullptr;
    Engine::Text* label = nullptr;
    UI::StatisticsUi* statistics = nullptr;
    UI::RewardUi* reward = nullptr;
    UI::LevelPanelUi* level = nullptr;
    Engine::Button* button = nullptr;
    // The exp total that Run expects in the store after every frame. A test has to set it along
    // with the profile's exp before it calls Run.
    int storedTotal = 0;
};

// Both figures advance one step a frame, each by its own StepOf, until one of them arrives; then
// the final figures are written. For 480 coins and 80 exp the steps are 4 and 1, so after 80 steps
// the texts read "+320 +80" and the next frame shows "+480 +80". A figure of 0 has arrived before
// it starts, so 0 and 50 go straight to the end.
TEST_F(RewardCountUpTest, BothCountersClimbTogetherAndStopWhenEitherArrives) {
    struct Case {
        int coins, exp;
        int steps;              // texts written before the final ones
        std::string lastStep;   // the texts of the last step
        int barStart;           // the level bar's figure in the first frame
    };
    profile->SetPlayerExp(1000);
    storedTotal = 1000;
    Engine::SceneObject& panel = statistics->Host();
    panel.SetActive(true);
    // The bar climbs towards the stored total, starting from that total less the reward, with the
    // first step already taken. For 80 exp that is 1000 - 80 + 1 = 921, and for 700 exp, with
    // steps of 7, 1000 - 700 + 7 = 307.
    for (const Case& c : {Case{150, 30, 30, "+30 +30", 971}, Case{0, 50, 0, "+0 +50", 1000}, Case{480, 80, 80, "+320 +80", 921},
                         Case{250, 700, 100, "+200 +700", 307}}) {
        SCOPED_TRACE(std::to_string(c.coins) + "/" + std::to_string(c.exp));
        reward->StartCountUp(c.coins, c.exp);
        if (c.steps > 0) {
            EXPECT_EQ(static_cast<int>(level->LevelSlider->Value()), c.barStart);
        }
        const std::vector<std::string> seen = Run();
        ASSERT_FALSE(reward->IsCounting());
        // The first text is the first step (written at once), the last the final figures.
        EXPECT_EQ(seen.back(), fmt::format("+{} +{}", c.coins, c.exp));
        // The list holds one text for each step and one for the final figures, so its size less
        // one is the number of steps: 31 texts for the 30 steps of the first case.
        EXPECT_EQ(static_cast<int>(seen.size()) - 1, c.steps);
        if (c.steps > 0) {
            EXPECT_EQ(seen[seen.size() - 2], c.lastStep);
            EXPECT_EQ(seen.front(), fmt::format("+{} +{}", UI::RewardUi::StepOf(c.coins), UI::RewardUi::StepOf(c.exp)));
        }
        EXPECT_EQ(static_cast<int>(level->LevelSlider->Value()), 1000);  // back on the stored total
        EXPECT_EQ(profile->GetPlayerExp(), 1000);
    }
}

TEST_F(RewardCountUpTest, StepsAreAHundredthOfTheFigureButAtLeastOne) {
    // The hundredth is cut towards zero, so 199 gives 1 and 1055 gives 10. Where it comes to 0 the
    // step is 1, even for -99; from -250 the sign is kept and the step is -2.
    for (const auto& [figure, step] : {std::pair{0, 1}, {99, 1}, {-99, 1}, {100, 1}, {199, 1}, {480, 4}, {1055, 10}, {-250, -2}})
        EXPECT_EQ(UI::RewardUi::StepOf(figure), step) << figure;
}

// A player who got 200 coins and 50 exp as the match was left.
class DoubledRewardTest : public RewardCountUpTest {
protected:
    DoubledRewardTest() {
        profile->SetPlayerExp(400);
        profile->SetSoftCoins(900);
        Fighter* player = Enlist("Player", true, 0);
        player->PlayerInfo->Kills = 3;
        room->CharactersLifetime[player->InstanceId()] = 20.4f;  // 3 kills at level 1 and 20 s: 200 coins
        // The first reward is already in the store before the panel opens: 900 + 200 = 1100 coins
        // and 400 + 50 = 450 exp. The panel only counts these figures up, and the doubling has to
        // add the same amounts once more.
        profile->IncreaseCoins(Settings::CoinType::Soft, 200);
        profile->IncreaseExp(50);
        storedTotal = 450;
    }
    // Doubles the reward either after the first count-up or in the middle of it. The first count
    // runs 50 steps (200 coins by 2, 50 exp by 1), so 10 frames are well inside it. Both ways must
    // end with the same store: 1100 + 200 = 1300 coins and 450 + 50 = 500 exp.
    void CheckDoubling(bool duringTheFirstCount) {
        statistics->Host().SetActive(true);
        EXPECT_EQ(reward->CoinsReward(), 200);
        EXPECT_EQ(reward->ExpReward(), 50);
        if (duringTheFirstCount)
            Frames(10);
        else
            Run();
        ASSERT_EQ(reward->IsCounting(), duringTheFirstCount);
        // Set before the next Run, which compares the store with this value on every frame. The
        // doubling pays the exp at once, not at the end of the second count-up.
        storedTotal = 500;
        statistics->Reward();
        statistics->Reward();           // a second grant of the same offer pays nothing
        reward->MultiplyExpAndCoins();  // nor does a second doubling
        EXPECT_EQ(profile->SoftCoins(), 1300);
        EXPECT_EQ(profile->GetPlayerExp(), 500);
        EXPECT_TRUE(statistics->IsX2Granted());
        const std::vector<std::string> seen = Run();
        EXPECT_EQ(seen.back(), "+400 +100");
        // The coins go by 4 and the exp by 1, so both arrive on step 100; the final text makes
        // 101. The same count after an interrupted first run shows that the new count-up starts
        // from the beginning.
        EXPECT_EQ(seen.size(), 101u);  // 100 exp in steps of 1, the first at once
        EXPECT_FALSE(button->Interactable());
        EXPECT_FLOAT_EQ(label->Color.a, 0.0f);  // 0.6 less 0.75, no lower than 0
        EXPECT_EQ(static_cast<int>(level->LevelSlider->Value()), 500);
        statistics->ShowRewardedAd();  // the offer is spent for this panel
        EXPECT_EQ(profile->SoftCoins(), 1300);
        EXPECT_EQ(profile->GetPlayerExp(), 500);
    }
};

TEST_F(DoubledRewardTest, TheVideoAfterTheCountUpPaysOneMoreRewardOnceAndShowsTheDoubledFigures) { CheckDoubling(false); }

TEST_F(DoubledRewardTest, TheVideoDuringTheCountUpStopsItPaysOnceAndCountsUpAgain) { CheckDoubling(true); }

TEST_F(RewardCountUpTest, LeavingInTheMiddleOfTheCountUpLeavesTheStoredTotalWhole) {
    profile->SetPlayerExp(700);
    storedTotal = 700;
    statistics->Host().SetActive(true);
    // These figures take 80 steps, so 20 frames later the count is still under way and the bar is
    // below the stored 700.
    reward->StartCountUp(480, 80);
    Frames(20);
    ASSERT_TRUE(reward->IsCounting());
    EXPECT_LT(static_cast<int>(level->LevelSlider->Value()), 700);  // the bar shows the climb
    // No frame runs between closing the panel and the checks: switching the object off must itself
    // end the count and put the bar back on the stored total.
    statistics->Host().SetActive(false);  // the panel closes (or the scene goes)
    EXPECT_FALSE(reward->IsCounting());
    EXPECT_EQ(profile->GetPlayerExp(), 700);
    EXPECT_EQ(static_cast<int>(level->LevelSlider->Value()), 700);
}

// ---- The continue offer ----

TEST(ContinueOfferTest, TheFirstTwoDeathsOfferAVideoThenHardCoinsWhenTheyCoverTheCost) {
    using Offer = UI::RespawnPanel::Offer;
    struct Case {
        int deaths, hardCoins, cost;
        Offer offer;
    };
    // The number of coins does not matter for 0 and 1 deaths: 100 coins against a cost of 5 still
    // give the video. From the second death on the balance decides, and exactly the cost is
    // enough: 5 of 5 buys the respawn, 4 of 5 does not. A negative balance counts as too little.
    for (const Case c : {Case{0, 0, 5, Offer::WatchAds}, Case{1, 100, 5, Offer::WatchAds}, Case{2, 5, 5, Offer::RespawnForHardCoins},
                         Case{2, 4, 5, Offer::NotEnoughHardCoins}, Case{7, 10, 5, Offer::RespawnForHardCoins},
                         Case{3, -2, 1, Offer::NotEnoughHardCoins}, Case{2, 0, 1, Offer::NotEnoughHardCoins}})
        EXPECT_EQ(UI::RespawnPanel::Choose(c.deaths, c.hardCoins, c.cost), c.offer)
            << c.deaths << " deaths, " << c.hardCoins << " coins, cost " << c.cost;
}

TEST(ContinueOfferTest, AContinuePriceBelowOneIsRefusedWhenTheLayoutLoads) {
    Testing::TempDir folder;
    // Declared after the folder, so the runtime is torn down first and the folder is still there
    // while it goes.
    Testing::TestRuntime t;
    // The price must be a whole number of at least 1. 2.5 is large enough but is refused all the
    // same, because it is not whole.
    for (const auto& [cost, accepted] : {std::pair{"5", true}, {"1", true}, {"0", false}, {"-3", false}, {"2.5", false}}) {
        const std::filesystem::path file = folder.Path() / "Offer.json";
        // The stream is a temporary that closes at the end of this statement, so the text is
        // written out before the loader opens the file. Every pass overwrites the same file.
        std::ofstream(file) << R"({ "name": "Offer", "components": [ { "type": "RespawnPanel", "RespawnCost": )" << cost
                            << " } ] }";
        if (accepted) {
            const auto root = Engine::TreeBuilder::LoadTemplate(t.runtime, file);
            EXPECT_EQ(root->GetComponent<UI::RespawnPanel>()->RespawnCost.Value, std::stoi(cost)) << cost;
            continue;
        }
        // ADD_FAILURE does not throw, so a price accepted by mistake is reported and the loop goes
        // on. Only DataError is caught; any other exception fails the test. The message must
        // contain the field's name, so that whoever edits the layout can find the entry.
        try {
            Engine::TreeBuilder::LoadTemplate(t.runtime, file);
            ADD_FAILURE() << "a price of " << cost << " was accepted";
        } catch (const Engine::DataError& e) {
            EXPECT_NE(std::string(e.what()).find("RespawnCost"), std::string::npos) << e.what();
        }
    }
}

TEST(BattleRoyaleHudTest, TheZoneLineCountsDownToTheNextShrinkInWholeSeconds) {
    using Phase = Environment::ZoneManager::Phase;
    struct Case {
        Phase phase;
        float seconds;
        const char* line;
    };
    // Remaining time is rounded up, so 0.01 s still reads 1 and only an exact 0 reads 0. In Calm
    // and Settled the line adds 5 seconds to the time passed in: 6 becomes 11, 0.2 becomes 5.2 and
    // then 6, and 2.5 becomes 7.5 and then 8. Announced counts its own time alone, and Shrinking
    // shows no number.
    for (const Case& c : {Case{Phase::WaitingForStart, 0, ""}, Case{Phase::Calm, 6, "Zone shrinks in 11 s"},
                          Case{Phase::Calm, 0.2f, "Zone shrinks in 6 s"}, Case{Phase::Announced, 5, "Zone shrinks in 5 s"},
                          Case{Phase::Announced, 4.01f, "Zone shrinks in 5 s"}, Case{Phase::Announced, 0.01f, "Zone shrinks in 1 s"},
                          Case{Phase::Announced, 0, "Zone shrinks in 0 s"}, Case{Phase::Shrinking, 3, "Zone shrinking!"},
                          Case{Phase::Settled, 2.5f, "Zone shrinks in 8 s"}, Case{Phase::Done, 0, "No safe ground left"}}) {
        std::string line;
        UI::BattleRoyaleHud::FormatZone(static_cast<int>(c.phase), c.seconds, line);
        EXPECT_EQ(line, c.line) << static_cast<int>(c.phase) << " " << c.seconds;
    }
}

}  // namespace
