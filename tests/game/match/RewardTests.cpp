// The match reward: its counts and its payment into the profile when the player leaves.
#include <climits>
#include <vector>

#include "Character/PlayerInfo.h"
#include "Character/Score.h"
#include "Events/EventManager.h"
#include "MatchFixture.h"
#include "Managers/RewardManager.h"
#include "Room/DeathmatchRoom.h"
#include "Room/ISpawnManager.h"
#include "Room/RoomManager.h"
#include "Settings/PlayerProfile.h"

using namespace Development;
using Managers::RewardManager;
using Testing::Fighter;

namespace {

// Checks the reward arithmetic through RewardManager's static functions, then the payment into a
// profile. For payments, Enlist registers characters with the room manager and their lifetimes
// with the room; OnMatchLeft then makes the reward manager pay the player, and the last test calls
// RewardCharacter directly. Results are read from the profile and the preference store, since a
// payment has to reach both or neither.
TEST(RewardCountTest, CoinsAndExpFollowKillsLevelAndTime) {
    struct Case {
        int kills, level, time, coins, exp;
    };
    for (const Case c : {
             // The rows follow coins = 30 + time + kills x 50 x (R + 1) and exp = 30 + kills x 10
             // x (R + 1), with R a tenth of the level, rounded. For 4 kills at level 7 over 96
             // seconds R is 1, so coins are 30 + 96 + 400 = 526 and exp is 30 + 80 = 110.
             Case{0, 1, 0, 30, 30},      // nothing but the base
             Case{0, 33, 71, 101, 30},   // no kills: the level does not matter
             Case{4, 7, 96, 526, 110},   // the worked example (95.5 s counts as 96)
             Case{2, 5, 10, 140, 50},    // level 5: R is 0 (0.5 goes to the even 0)
             Case{1, 14, 0, 130, 50},    // R 1
             Case{1, 15, 0, 180, 60},    // R 2 (1.5 goes to 2)
             Case{1, 25, 0, 180, 60},    // R 2 (2.5 goes to 2)
             Case{1, 26, 0, 230, 70},    // R 3
             Case{1, 35, 0, 280, 80},    // R 4 (3.5 goes to 4)
             Case{3, 4, 12, 192, 60},
         }) {
        EXPECT_EQ(RewardManager::CountCoinsReward(c.kills, c.level, c.time), c.coins) << c.kills << " " << c.level;
        EXPECT_EQ(RewardManager::CountExpReward(c.kills, c.level), c.exp) << c.kills << " " << c.level;
    }
}

TEST(RewardCountTest, TheLevelFactorRoundsHalvesToEven) {
    // One kill pays 10 R + 10 exp beyond the base of 30.
    const int expected[36] = {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2,
                              2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 4};
    // Subtracting 40 removes the base of 30 and the fixed 10 for the kill, leaving 10 R. Level 16
    // pays 60, so R is 2. Entry 0 of the table is not used, as levels start at 1 here.
    for (int level = 1; level <= 35; ++level)
        EXPECT_EQ((RewardManager::CountExpReward(1, level) - 40) / 10, expected[level]) << level;
}

TEST(RewardCountTest, LifetimesRoundHalvesToEven) {
    struct Case {
        float lifetime;
        int seconds;
    };
    // The values ending in .5 are exact in a float, so they are true ties: 2.5 goes down to 2 and
    // 3.5 up to 4. The values next to a half, such as 0.49 and 0.51, round to the nearest.
    for (const Case c : {Case{2.5f, 2}, Case{3.5f, 4}, Case{12.5f, 12}, Case{13.5f, 14}, Case{95.5f, 96},
                         Case{0.49f, 0}, Case{0.51f, 1}, Case{119.983f, 120}})
        EXPECT_EQ(RewardManager::RewardSeconds(c.lifetime), c.seconds) << c.lifetime;
}

TEST(RewardCountTest, HugeRewardsSaturateInsteadOfTurningNegative) {
    // The limit is reached in different places: here the product for the kills is already too
    // large, while in the next line one kill adds only 80 to a time that is at INT_MAX by itself.
    EXPECT_EQ(RewardManager::CountCoinsReward(INT_MAX, 100, 0), INT_MAX);
    EXPECT_EQ(RewardManager::CountCoinsReward(1, 1, INT_MAX), INT_MAX);
    EXPECT_EQ(RewardManager::CountExpReward(INT_MAX / 5, 200), INT_MAX);
}

// Puts the profile, room manager, room and reward manager on separate objects. The profile starts
// with 70 exp and its default of 500 coins, which the expected totals below build on.
class RewardPaymentTest : public Testing::MatchWorld {
protected:
    RewardPaymentTest() {
        profile = rt().CreateObject("Profile").AddComponent<Settings::PlayerProfile>();
        profile->SetPlayerExp(70);
        Engine::SceneObject& match = rt().CreateObject("Match");
        rooms = match.AddComponent<Room::RoomManager>();
        // Switched off before the first frame; the tests fill its character list by hand.
        rooms->SetEnabled(false);
        room = rt().CreateObject("Room").AddComponent<Room::DeathmatchRoom>();
        rewards = rt().CreateObject("Rewards").AddComponent<RewardManager>();
    }
    // A character has to be known in two places: the room manager's list, and the room's lifetimes
    // under its instance id. The level is not set directly but follows from the score, so 2300
    // points give level 7.
    Fighter* Enlist(const char* name, bool player, int kills, int score, float lifetime) {
        Fighter* f = MakeFighter(name, {0, 0, 0}, player);
        f->PlayerInfo->Kills = kills;
        f->Score->AddScore(score);
        rooms->Characters.emplace_back(f);
        room->CharactersLifetime[f->InstanceId()] = lifetime;
        return f;
    }
    Settings::PlayerProfile* profile = nullptr;
    Room::RoomManager* rooms = nullptr;
    Room::DeathmatchRoom* room = nullptr;
    RewardManager* rewards = nullptr;
};

TEST_F(RewardPaymentTest, LeavingPaysThePlayersRewardBeforeLaterListenersLook) {
    Fighter* player = Enlist("player", true, 4, 2300, 95.5f);  // level 7
    // The bot has more kills, score and time than the player, so paying the wrong character or
    // both would change the totals.
    Enlist("bot", false, 9, 5000, 200.0f);
    ASSERT_EQ(player->Score->CurrentLvl(), 7);
    player->Host().SetActive(false);  // a player switched off at the finish is still paid
    std::vector<int> seenByLaterListener;
    // Records the coins at the moment this listener runs, which shows whether the payment was
    // already made by then and not merely by the end of the event.
    const Events::LeaveMatchEvent::Callback later([&](Room::Room*) { seenByLaterListener.push_back(profile->SoftCoins()); });
    Events::EventManager::OnMatchLeft.AddListener(later);
    Testing::LogCapture log;
    Events::EventManager::OnMatchLeft.Invoke(room);
    // The event is static and the callback refers to locals of this test, so it must not stay
    // registered.
    Events::EventManager::OnMatchLeft.RemoveListener(later);

    EXPECT_EQ(profile->SoftCoins(), 500 + 526);
    EXPECT_EQ(profile->PlayerExp(), 70 + 110);
    EXPECT_EQ(profile->GetPrevExp(), 70);
    EXPECT_EQ(store->GetInt("SoftCoins"), 1026);
    EXPECT_EQ(store->GetInt("Exp"), 180);
    // The payment is saved within the event itself; nothing waits for a later save.
    EXPECT_FALSE(store->HasUnsavedChanges());
    EXPECT_EQ(seenByLaterListener, (std::vector<int>{1026}));
    EXPECT_TRUE(log.Contains("<color=green>EXP:110; Coins:526</color>"));
}

TEST_F(RewardPaymentTest, WithoutAPlayerNothingIsPaid) {
    Enlist("bot", false, 3, 900, 50.0f);
    Events::EventManager::OnMatchLeft.Invoke(room);
    EXPECT_EQ(profile->SoftCoins(), 500);
    EXPECT_EQ(profile->PlayerExp(), 70);
}

TEST_F(RewardPaymentTest, ASecondRewardManagerStandsDownAndEachLeavingPaysOnce) {
    Fighter* player = Enlist("player", true, 0, 0, 0.0f);
    Engine::SceneObject& second = rt().CreateObject("Second rewards");
    second.AddComponent<RewardManager>();
    // The frame lets the surplus manager take itself away, together with its whole object.
    Frames(1);
    // Set after the frame, so the lifetime at leaving is exactly 12.5 whatever the frame did to
    // it.
    room->CharactersLifetime[player->InstanceId()] = 12.5f;  // counts as 12
    EXPECT_EQ(RewardManager::Instance(), rewards);
    EXPECT_EQ(rt().Find("Second rewards"), nullptr);
    Events::EventManager::OnMatchLeft.Invoke(room);
    // Without kills only the base and the time count, 42 coins; two managers listening at once
    // would have paid 84.
    EXPECT_EQ(profile->SoftCoins(), 500 + 30 + 12);
    Events::EventManager::OnMatchLeft.Invoke(room);
    // Every leaving is a payment of its own, so the second event adds another 42, to 584.
    EXPECT_EQ(profile->SoftCoins(), 500 + 2 * (30 + 12));
}

}  // namespace

namespace {

// A fault after the coins were written (here a listener of the balance that throws, as a crash
// would stop the payment there) leaves neither the coins nor the exp, in the store or on show.
TEST_F(RewardPaymentTest, ARewardInterruptedBetweenItsWritesLeavesNeither) {
    Enlist("player", true, 4, 2300, 95.5f);
    const Settings::BalanceChanged::Callback fault(
        [](Settings::CoinType, int) { throw std::runtime_error("the disk went away"); });
    profile->SoftBalanceChanged.AddListener(fault);
    Testing::LogCapture log;
    // The exception still reaches the caller; undoing the partial payment does not swallow it.
    EXPECT_THROW(rewards->RewardCharacter(*rooms->Characters.front().Get()), std::runtime_error);
    // Has to come off before the second payment, which would otherwise be interrupted in the same
    // way.
    profile->SoftBalanceChanged.RemoveListener(fault);

    EXPECT_EQ(store->GetInt("SoftCoins", 500), 500);
    EXPECT_EQ(store->GetInt("Exp"), 70);
    EXPECT_FALSE(store->HasUnsavedChanges()) << "nothing of the payment is left to be saved later";
    EXPECT_EQ(profile->SoftCoins(), 500);
    EXPECT_EQ(profile->PlayerExp(), 70);
    EXPECT_FALSE(rewards->LastRewardSaved());
    EXPECT_TRUE(log.Contains("none of them is kept"));

    // The next payment goes through whole.
    rewards->RewardCharacter(*rooms->Characters.front().Get());
    EXPECT_TRUE(rewards->LastRewardSaved());
    // One reward on top of the starting 500: had the interrupted coins been kept, this would read
    // 1552.
    EXPECT_EQ(store->GetInt("SoftCoins"), 1026);
    EXPECT_EQ(store->GetInt("Exp"), 180);
    EXPECT_FALSE(store->HasUnsavedChanges());
}

}  // namespace
