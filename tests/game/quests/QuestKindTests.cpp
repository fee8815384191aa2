// The quest kinds: what each counts for the player's character (and not for bots), the resets by
// time type, completion, distance over respawns and standing still, shots over weapon swaps,
// and that a destroyed quest leaves no listener behind.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ControlsFixture.h"
#include "DailyQuests/CollectCoinsQuest.h"
#include "DailyQuests/CollectGemsQuest.h"
#include "DailyQuests/MakeFragsQuest.h"
#include "DailyQuests/PlayMatchQuest.h"
#include "DailyQuests/ReachLevelQuest.h"
#include "DailyQuests/RunDistanceQuest.h"
#include "DailyQuests/ShotQuest.h"
#include "DailyQuests/UpdateCaller.h"
#include "DailyQuests/XmlCallbackSerializer.h"
#include "Character/Score.h"
#include "Events/EventManager.h"
#include "Room/BattleRoyaleRoom.h"
#include "Room/DeathmatchRoom.h"
#include "Weapons/IOwnedBy.h"
#include "engine/physics/BoxCollider.h"
#include "engine/platform/PreferenceStore.h"

using namespace Development;
using DailyQuests::DailyQuest;
using DailyQuests::QuestTimeType;
using Events::EventManager;
using Testing::Fighter;

namespace {

// Runs the quest kinds in a small live world and checks their progress values, resets, completion
// and listener bookkeeping. A fixture builds that world with a player and two bots, owns the
// quests it makes, and has helpers to arm, kill and open rooms. The tables and tests then cause
// events either through characters and weapons or by invoking the EventManager events directly.
// Those events are static and shared by the whole process, so the listener test compares counts
// before and after a quest's life instead of expecting zero. A quest must be started before the
// action it measures, and the distance quest needs a frame to pass before its value moves.
constexpr QuestTimeType General = QuestTimeType::Generally;
constexpr QuestTimeType InMatch = QuestTimeType::Game;

// A damage source owned by a character (like a weapon), or by nobody (like the zone).
class Blow : public Interface::IDamageable, public Weapons::IOwnedBy {
public:
    // The pointer is only borrowed: a blow never deletes its owner, so the character has to
    // outlive it. Null is allowed, and GetOwner hands it back as it is.
    explicit Blow(Engine::SceneObject* owner) : owner(owner) {}
    // Far above the single point of health that Kill leaves, so one TakeDamage is enough. The
    // setter is empty, which keeps the amount fixed.
    int GetBaseDamage() const override { return 10000; }
    void SetBaseDamage(int) override {}
    int GetDamage() override { return 10000; }
    Weapons::DamageType GetDamageType() const override { return Weapons::DamageType::Simple; }
    void SetDamageType(Weapons::DamageType) override {}
    Engine::SceneObject* GetOwner() const override { return owner; }
    void SetOwner(Engine::SceneObject* o) override { owner = o; }

private:
    Engine::SceneObject* owner;
};

// The controls world with the player (steered by hand, seen through a rig), two bots that
// stand still, and an update caller, as the menu scene has one.
class QuestWorld : public Testing::ControlsWorld {
public:
    using ControlsWorld::t;
    // The update caller exists before any quest is started, so that a quest needing frame updates
    // finds one instead of having one made with a warning. The characters stand 6 units apart
    // along x, and the closing frame runs the new objects once before a test body begins.
    QuestWorld() {
        t.runtime.AddSystem<Engine::PreferenceStore>(folder.Path());  // rooms count the games played
        t.runtime.CreateObject("DailyQuests").AddComponent<DailyQuests::UpdateCaller>();
        player = SpawnCharacter("player", {0, 0, 0});
        MakePlayer(player, hand);
        bot = SpawnCharacter("bot", {6, 0, 0});
        MakeBot(bot);
        otherBot = SpawnCharacter("other bot", {-6, 0, 0});
        MakeBot(otherBot);
        t.Frames(1);
    }

    // Starts the quest at once and keeps it in quests. The returned pointer is borrowed and stays
    // valid as the list grows, since growing moves only the unique pointers and not the quests
    // they hold.
    template <class Q, class... Args>
    Q* Make(Args&&... args) {
        auto quest = std::make_unique<Q>(std::forward<Args>(args)...);
        Q* raw = quest.get();
        raw->Start(t.runtime);
        quests.push_back(std::move(quest));
        return raw;
    }

    // The weapon in the character's hands, with its shooter bound.
    Weapons::ProjectileWeapon* Armed(Fighter* c, const char* weapon = "TestWeapons\\Pistol") {
        Weapons::ProjectileWeapon* w = Arm(c, weapon);
        // The shooter is bound while a frame runs, so a shot or kill straight after Arm could
        // still lack the character it should be credited to.
        t.Frames(1);
        return w;
    }
    // Health goes down to 1 first, so the damage of the source, be it a pistol or a Blow, finishes
    // the victim in one call whatever health it had. The owner of the source decides whether the
    // kill counts for a quest.
    static void Kill(Fighter* victim, Interface::IDamageable* source) {
        victim->SetHealth(1);
        victim->TakeDamage(source);
    }
    // Each call makes a new object that belongs to the runtime. A test that plays several matches
    // in a row destroys the host itself between them.
    Room::Room* MakeRoom(bool battleRoyale) {
        Engine::SceneObject& o = t.runtime.CreateObject("Room");
        if (battleRoyale) return o.AddComponent<Room::BattleRoyaleRoom>();
        return o.AddComponent<Room::DeathmatchRoom>();
    }

    // Members are initialised before the constructor body runs, which is why the folder's path can
    // already be given to the preference store there.
    Testing::TempDir folder;
    Testing::HandInput hand;
    Fighter* player = nullptr;
    Fighter* bot = nullptr;
    Fighter* otherBot = nullptr;
    // Declared last and therefore destroyed first, before the base class and its runtime, so the
    // quests take off their listeners while the world still exists.
    std::vector<std::unique_ptr<DailyQuest>> quests;
};

// ---- What each kind counts ----

// Progress of: frags, gems, level, distance, shots, matches (any, Deathmatch, Battle Royale), coins.
using Progress = std::array<float, 9>;

// One row of the table: act causes the events in a fresh world, and expected holds the value each
// of the nine quests must then show, in the order of Progress. The largest expected value is 30,
// well under the target of 100, so no value is cut off at the target.
struct KindCase {
    const char* what;
    std::function<void(QuestWorld&)> act;
    Progress expected;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's text when a
// case fails; without it the struct would be shown as raw bytes.
void PrintTo(const KindCase& c, std::ostream* out) { *out << c.what; }

class KindTable : public QuestWorld, public ::testing::WithParamInterface<KindCase> {};

TEST_P(KindTable, EachKindCountsOnlyWhatItMeasuresForThePlayer) {
    const KindCase& c = GetParam();
    // All nine listen at the same time, so each row also proves that the kinds it does not concern
    // stay at 0. The order has to match Progress, because values are compared by index.
    const std::array<DailyQuest*, 9> all = {
        Make<DailyQuests::MakeFragsQuest>("MakeFrags", "Сделать фраги", 100, General),
        Make<DailyQuests::CollectGemsQuest>("CollectGems", "Собрать гемы", 100, General),
        Make<DailyQuests::ReachLevelQuest>("ReachLevel", "Достигнуть уровня", 100, General),
        Make<DailyQuests::RunDistanceQuest>("RunDistance", "Пробежать дистанцию", 100, General),
        Make<DailyQuests::ShotQuest>("ShotTask", "Сделать выстрелы", 100, General),
        Make<DailyQuests::PlayMatchQuest>("PlayMatches", "Сыграть матчи", 100, Room::RoomMode::Any, General),
        Make<DailyQuests::PlayMatchQuest>("PlayMatches", "Сыграть матчи", 100, Room::RoomMode::Deathmatch, General),
        Make<DailyQuests::PlayMatchQuest>("PlayMatches", "Сыграть матчи", 100, Room::RoomMode::BattleRoyale, General),
        Make<DailyQuests::CollectCoinsQuest>("CollectCoins", "Собрать монеты", 100, General)};
    c.act(*this);
    // The index is printed as well because three of the quests are of the same class and their
    // type name would not tell them apart.
    for (size_t i = 0; i < all.size(); ++i)
        EXPECT_NEAR(all[i]->CurrentValue, c.expected[i], 1e-4f) << c.what << ": " << all[i]->TypeName() << " "
                                                                 << static_cast<int>(i);
}

INSTANTIATE_TEST_SUITE_P(
    Events, KindTable,
    ::testing::Values(
        KindCase{"the player's weapon kills a bot",
                 [](QuestWorld& w) { QuestWorld::Kill(w.bot, w.Armed(w.player)); },
                 {1, 0, 0, 0, 0, 0, 0, 0, 0}},
        KindCase{"a bot's weapon kills a bot", [](QuestWorld& w) { QuestWorld::Kill(w.otherBot, w.Armed(w.bot)); },
                 {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        KindCase{"a bot's weapon kills the player", [](QuestWorld& w) { QuestWorld::Kill(w.player, w.Armed(w.bot)); },
                 {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        KindCase{"the zone kills a bot and the player",
                 [](QuestWorld& w) {
                     // Without an owner the kills can be credited to nobody, and the player's own
                     // death must not add anything either.
                     Blow zone(nullptr);
                     QuestWorld::Kill(w.bot, &zone);
                     QuestWorld::Kill(w.player, &zone);
                 },
                 {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        KindCase{"a blow owned by the player kills two bots",
                 [](QuestWorld& w) {
                     // No weapon is involved: being owned by the player's host object is enough
                     // for both frags. The kills also feed the player's score, which is why the
                     // level quest moves from 0 to 1 in the same row.
                     Blow blow(&w.player->Host());
                     QuestWorld::Kill(w.bot, &blow);
                     QuestWorld::Kill(w.otherBot, &blow);
                 },
                 {2, 0, 1, 0, 0, 0, 0, 0, 0}},  // 300 points: one level up
        KindCase{"the player picks up two gems",
                 [](QuestWorld& w) {
                     // The event is raised by hand, with null as its first argument. What
                     // separates the player from a bot here is whose Score is passed, as the bot's
                     // row below shows.
                     EventManager::ScoreGemPickedUp.Invoke(nullptr, w.player->Score.Get());
                     EventManager::ScoreGemPickedUp.Invoke(nullptr, w.player->Score.Get());
                 },
                 {0, 2, 0, 0, 0, 0, 0, 0, 0}},
        KindCase{"a bot picks up a gem",
                 [](QuestWorld& w) { EventManager::ScoreGemPickedUp.Invoke(nullptr, w.bot->Score.Get()); },
                 {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        KindCase{"the player rises two levels",
                 [](QuestWorld& w) {
                     // Each call is one rise, so the quest goes 0 + 1 + 1 = 2 although the
                     // character ends at level 3. A General level quest counts rises from 0 and
                     // does not copy the level.
                     w.player->Score->SetCurrentLvl(2);
                     w.player->Score->SetCurrentLvl(3);
                 },
                 {0, 0, 2, 0, 0, 0, 0, 0, 0}},
        KindCase{"a bot rises a level", [](QuestWorld& w) { w.bot->Score->SetCurrentLvl(2); },
                 {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        KindCase{"the player's weapon fires twice",
                 [](QuestWorld& w) {
                     Weapons::ProjectileWeapon* gun = w.Armed(w.player);
                     gun->Shoot();
                     w.t.Frames(120);  // past the reload of a one-shot holder
                     gun->Shoot();
                 },
                 {0, 0, 0, 0, 2, 0, 0, 0, 0}},
        KindCase{"a bot's weapon fires", [](QuestWorld& w) { w.Armed(w.bot)->Shoot(); },
                 {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        KindCase{"the player walks 3 units a frame for 10 frames",
                 [](QuestWorld& w) {
                     // Counting begins at a spawn, and the frame after it lets the quest take {1,
                     // 0, 1} as its starting point. The loop then moves x from 1 to 31 in steps of
                     // 3, which gives 10 * 3 = 30.
                     w.player->Respawn({1, 0, 1});
                     w.t.Frames(1);
                     for (int i = 1; i <= 10; ++i) {
                         w.player->Host().SetPosition({1.0f + 3.0f * static_cast<float>(i), 0, 1});
                         w.t.Frames(1);
                     }
                 },
                 {0, 0, 0, 30, 0, 0, 0, 0, 0}},
        KindCase{"a bot walks",
                 [](QuestWorld& w) {
                     // The bot gets a respawn just as the player does in the row above, so its 3
                     // units would be counted if the quest followed the wrong character.
                     w.bot->Respawn({6, 0, 0});
                     w.t.Frames(1);
                     w.bot->Host().SetPosition({9, 0, 0});
                     w.t.Frames(1);
                 },
                 {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        KindCase{"a Deathmatch is left, with the player dead twice in it",
                 [](QuestWorld& w) {
                     // The respawn between the two kills is needed for the player to be able to
                     // die again. Both deaths fall in one room, so the match still counts once,
                     // for the quest of any mode and for the Deathmatch one.
                     Room::Room* room = w.MakeRoom(false);
                     Blow blow(&w.bot->Host());
                     QuestWorld::Kill(w.player, &blow);
                     w.player->Respawn({0, 0, 0});
                     QuestWorld::Kill(w.player, &blow);
                     EventManager::OnMatchLeft.Invoke(room);
                 },
                 {0, 0, 0, 0, 0, 1, 1, 0, 0}},
        KindCase{"a Battle Royale finishes and is then left",
                 [](QuestWorld& w) {
                     // Finishing and leaving are two signals for the end of one match; together
                     // they must add 1 and not 2.
                     Room::Room* room = w.MakeRoom(true);
                     room->FinishMatch();
                     EventManager::OnMatchLeft.Invoke(room);
                 },
                 {0, 0, 0, 0, 0, 1, 0, 1, 0}},
        KindCase{"two Deathmatches, each finished and left",
                 [](QuestWorld& w) {
                     for (int i = 0; i < 2; ++i) {
                         Room::Room* room = w.MakeRoom(false);
                         room->FinishMatch();
                         EventManager::OnMatchLeft.Invoke(room);
                         // The old room is gone before the next one is made, so the second match
                         // comes from a new room and has to be counted again: 1 + 1 = 2.
                         w.t.runtime.Destroy(room->Host());
                         w.t.Frames(1);
                     }
                 },
                 {0, 0, 0, 0, 0, 2, 2, 0, 0}},
        KindCase{"leaving with no room (no match) counts nothing",
                 [](QuestWorld&) { EventManager::OnMatchLeft.Invoke(nullptr); }, {0, 0, 0, 0, 0, 0, 0, 0, 0}}),
    [](const ::testing::TestParamInfo<KindCase>& info) { return "Case" + std::to_string(info.index); });

// ---- Completion and resets ----

TEST_F(QuestWorld, CompletionIsAnnouncedOnceAndTheValueNeverPassesTheTarget) {
    int completions = 0;
    auto* quest = Make<DailyQuests::CollectGemsQuest>("CollectGems", "Собрать гемы", 4, General);
    // Only this quest adds to the count, the comparison turning into 0 or 1. The callback is a
    // named object because RemoveListener needs the same one again; it captures locals by
    // reference, so it must be off the shared event before the test returns.
    const Events::DailyQuestEvent::Callback counter([&](DailyQuest* q) { completions += q == quest; });
    EventManager::OnDailyQuestCompleted.AddListener(counter);
    // Chosen so that the next step overshoots: 3.5 + 1 would be 4.5, which has to be cut to the
    // target of 4 and still complete the quest.
    quest->CurrentValue = 3.5f;
    quest->IncreaseCurrentValue(1);
    EXPECT_FLOAT_EQ(quest->CurrentValue, 4);
    EXPECT_TRUE(quest->IsCompleted());
    EXPECT_EQ(completions, 1);
    // Both ways in are tried on the completed quest, the direct call and the game event. Neither
    // may move the value or announce the completion again.
    quest->IncreaseCurrentValue(1);
    EventManager::ScoreGemPickedUp.Invoke(nullptr, player->Score.Get());
    EXPECT_FLOAT_EQ(quest->CurrentValue, 4);
    EXPECT_EQ(completions, 1);
    EventManager::OnDailyQuestCompleted.RemoveListener(counter);
}

// The expected field holds the value of the level quest only. The test works out the frags quest
// itself, because that one falls back to 0 and not to 1.
struct ResetCase {
    const char* what;
    QuestTimeType timeType;
    float value;
    bool finishFirst;  // the room finishes before it is left
    float expected;
};

void PrintTo(const ResetCase& c, std::ostream* out) { *out << c.what; }

class ResetTable : public QuestWorld, public ::testing::WithParamInterface<ResetCase> {};

// Each quest kind by its time type: the end of a match puts an unfinished Game quest back to
// its default value (1 for the level quest, 0 for the others), and leaves the rest alone.
TEST_P(ResetTable, TheEndOfAMatchResetsOnlyUnfinishedGameQuests) {
    const ResetCase& c = GetParam();
    auto* level = Make<DailyQuests::ReachLevelQuest>("ReachLevel", "Достигнуть уровня", 3, c.timeType);
    auto* frags = Make<DailyQuests::MakeFragsQuest>("MakeFrags", "Сделать фраги", 3, c.timeType);
    // Both quests have a target of 3, so a value of 2 leaves them unfinished and a value of 3
    // makes them completed before the match ends.
    level->CurrentValue = c.value;
    frags->CurrentValue = c.value;
    Room::Room* room = MakeRoom(false);
    // With finishFirst the end of the match is signalled twice, and the leave must not change a
    // value that the finish has already reset.
    if (c.finishFirst) room->FinishMatch();
    EventManager::OnMatchLeft.Invoke(room);
    EXPECT_FLOAT_EQ(level->CurrentValue, c.expected) << c.what;
    // For example, 2 in an InMatch quest becomes 0, 3 stays 3 because the target is reached, and 2
    // in a General quest stays 2.
    const float fragsExpected = c.timeType == InMatch && c.value < 3 ? 0.0f : c.value;
    EXPECT_FLOAT_EQ(frags->CurrentValue, fragsExpected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(TimeTypes, ResetTable,
                         ::testing::Values(ResetCase{"an unfinished Game quest left", InMatch, 2, false, 1},
                                           ResetCase{"an unfinished Game quest finished and left", InMatch, 2, true, 1},
                                           ResetCase{"a finished Game quest", InMatch, 3, false, 3},
                                           ResetCase{"a Generally quest", General, 2, true, 2}),
                         [](const ::testing::TestParamInfo<ResetCase>& info) { return "Case" + std::to_string(info.index); });

TEST_F(QuestWorld, ANewReachLevelQuestStartsAtLevelOneSoLevelThreeCompletesTargetThree) {
    auto* quest = Make<DailyQuests::ReachLevelQuest>("ReachLevel", "Достигнуть уровня", 3, InMatch);
    // With this start the value equals the character's level in the match: 1, then 2, then 3 after
    // two rises. Starting from 0, level 3 would only give 2 and the quest would need level 4.
    EXPECT_FLOAT_EQ(quest->CurrentValue, 1);
    EXPECT_FLOAT_EQ(quest->GetDefaultValue(), 1);
    player->Score->SetCurrentLvl(2);
    EXPECT_FALSE(quest->IsCompleted());
    player->Score->SetCurrentLvl(3);
    EXPECT_TRUE(quest->IsCompleted()) << "in-match level 3 completes 'reach level 3'";

    // A Game quest of another kind starts at 0, and so does a level quest counted over the day.
    EXPECT_FLOAT_EQ(Make<DailyQuests::MakeFragsQuest>("MakeFrags", "Сделать фраги", 3, InMatch)->CurrentValue, 0);
    EXPECT_FLOAT_EQ(Make<DailyQuests::ReachLevelQuest>("ReachLevel", "Достигнуть уровня", 3, General)->CurrentValue, 0);

    // Read back unfinished, it comes back at level 1 too.
    DailyQuests::ReachLevelQuest stored;
    stored.questTimeType = InMatch;
    stored.TargetValue = 3;
    stored.CurrentValue = 2;
    // Has to come after the fields are filled, since it decides from them: 2 is short of the
    // target of 3, so the value returns to the level a new match starts with.
    stored.OnDeserialization(DailyQuests::XmlCallbackSerializer());
    EXPECT_FLOAT_EQ(stored.CurrentValue, 1);
}

// ---- Distance ----

TEST_F(QuestWorld, ARespawnJumpIsNotCountedAndNothingCountsBeforeTheFirstSpawn) {
    auto* quest = Make<DailyQuests::RunDistanceQuest>("RunDistance", "Пробежать дистанцию", 1000, General);
    // The player moves 5 units without having been respawned, so the quest has no spawn to measure
    // from and these frames must add nothing.
    player->Host().SetPosition({5, 0, 0});
    t.Frames(3);
    EXPECT_FLOAT_EQ(quest->CurrentValue, 0) << "not spawned yet in this run";

    player->Respawn({1, 0, 0});
    t.Frames(1);
    // x goes from 1 to 16 in five steps of 3, hence the 15 below.
    for (int i = 1; i <= 5; ++i) {
        player->Host().SetPosition({1.0f + 3.0f * static_cast<float>(i), 0, 0});
        t.Frames(1);
    }
    EXPECT_NEAR(quest->CurrentValue, 15, 1e-4f);
    // From {16, 0, 0} to here is about 63.5 units in a straight line. Had the jump been counted,
    // the value would be near 78.5 before the next steps; it has to stay at 15, and the five steps
    // bring it to 30.
    player->Respawn({-40, 0, 30});  // far away: the jump is not a run
    t.Frames(1);
    for (int i = 1; i <= 5; ++i) {
        player->Host().SetPosition({-40.0f, 0, 30.0f + 3.0f * static_cast<float>(i)});
        t.Frames(1);
    }
    EXPECT_NEAR(quest->CurrentValue, 30, 1e-4f);

    // A bot's spawn does not take the quest away from the player.
    bot->Respawn({6, 0, 0});
    // z goes from 45 to 50, so 30 becomes 35. A quest that had switched to the bot at its respawn
    // would miss these 5 units.
    player->Host().SetPosition({-40, 0, 50});
    t.Frames(1);
    EXPECT_NEAR(quest->CurrentValue, 35, 1e-4f);
}

// Real walking through the capsule mover: the quest counts the walk along the ground, and a
// character standing still (also pressed against a wall or on a ledge's edge, where the mover
// lifts it and the ground plane takes it back) gathers nothing.
TEST_F(QuestWorld, WalkingCountsItsPathAndStandingStillCountsNothing) {
    auto* quest = Make<DailyQuests::RunDistanceQuest>("RunDistance", "Пробежать дистанцию", 1000, General);
    player->Respawn({1, 0, 1});  // off the origin, which reads as "no position yet"
    t.Frames(1);
    t.Frames(600);
    // Compared exactly and not within a tolerance, because even a tiny drift in each frame would
    // add up over 600 frames and must show here.
    EXPECT_EQ(quest->CurrentValue, 0) << "ten seconds of standing";

    // Pushes the character for the given number of frames and adds up the distance between its
    // positions after each one, as the reference for the quest's value. Summing frame by frame
    // also gets a path right that bends or stops. The push is cleared at the end, so the character
    // stands still afterwards.
    auto walk = [&](Engine::Vector3 push, int frames) {
        hand.move = push;
        Engine::Vector3 from = player->Host().Position();
        float path = 0;
        for (int i = 0; i < frames; ++i) {
            t.Frames(1);
            path += Engine::Vector3::Distance(from, player->Host().Position());
            from = player->Host().Position();
        }
        hand.move = {};
        return path;
    };
    float path = walk({1, 0, 0}, 120);
    // Proves that the character really walked; with no movement both sides of the next comparison
    // would be 0 and it would pass without testing anything.
    EXPECT_GT(path, 10.0f);
    EXPECT_NEAR(quest->CurrentValue, path, 1e-3f);

    // Into a low ledge: the mover climbs onto its edge and the ground plane takes the
    // character back, in every frame; only the way along the ground counts.
    Engine::SceneObject& ledge = t.runtime.CreateObject("Ledge");
    // Centred 0.1 up with a height of 0.2, the box is a low step in the way of the walk along x.
    ledge.SetPosition(player->Host().Position() + Engine::Vector3{2.0f, 0.1f, 0});
    ledge.AddComponent<Engine::BoxCollider>()->SetSize({1, 0.2f, 4});
    // The quest keeps what earlier walks gave it, so only the difference from here on is compared
    // with the new path.
    float counted = quest->CurrentValue;
    path = walk({1, 0, 0}, 240);
    EXPECT_GT(path, 1.0f);
    EXPECT_NEAR(quest->CurrentValue - counted, path, 1e-3f);

    // Pressed against a wall for four seconds.
    Engine::SceneObject& wall = t.runtime.CreateObject("Wall");
    // The wall stands across the walk along z and is 20 units wide, too wide to be passed at its
    // side during the walk.
    wall.SetPosition(player->Host().Position() + Engine::Vector3{0, 1, 3});
    wall.AddComponent<Engine::BoxCollider>()->SetSize({20, 2, 0.5f});
    counted = quest->CurrentValue;
    path = walk({0, 0, 1}, 240);
    EXPECT_NEAR(quest->CurrentValue - counted, path, 1e-3f);
    // The first walk covered more than 10 units in 120 frames, so 240 frames of free walking would
    // go far beyond 3.
    EXPECT_LT(path, 3.0f) << "the wall stopped the walk";
    const float still = quest->CurrentValue;
    t.Frames(600);
    EXPECT_EQ(quest->CurrentValue, still) << "standing by the wall";
}

// ---- Shots ----

TEST_F(QuestWorld, ShotsCountOverAWeaponSwapAndAWeaponHandedOverTwiceCountsOnce) {
    auto* quest = Make<DailyQuests::ShotQuest>("ShotTask", "Сделать выстрелы", 100, General);
    Weapons::ProjectileWeapon* first = Armed(player);
    first->Shoot();
    EXPECT_FLOAT_EQ(quest->CurrentValue, 1);
    // A Ref can be tested after its object has been destroyed, which the raw pointer in first
    // cannot.
    Engine::Ref<Weapons::Weapon> old(first);

    Weapons::ProjectileWeapon* second = Armed(player, "TestWeapons\\Fan");
    EXPECT_FALSE(old) << "the old weapon is gone with the swap";
    second->Shoot();
    EXPECT_FLOAT_EQ(quest->CurrentValue, 2);
    // This one is the quest's own listener. A second would make each shot count twice.
    EXPECT_EQ(second->OnShoot.ListenerCount(), 1u);

    // If the quest added its listener again for a weapon it already follows, the next shot would
    // take the value from 2 to 4 instead of 3. The frames in between let the weapon get ready to
    // fire again.
    player->ShootController->SetWeapon(second);  // the same weapon again
    t.Frames(120);
    second->Shoot();
    EXPECT_FLOAT_EQ(quest->CurrentValue, 3);

    // A bot's weapon never counts.
    Armed(bot)->Shoot();
    EXPECT_FLOAT_EQ(quest->CurrentValue, 3);
}

// ---- Listeners ----

struct ListenerCounts {
    size_t dead, gems, level, spawned, weaponSet, finished, left, update, shoot;
    // Compares field by field, so a single leftover listener on one event is enough to make two
    // counts differ.
    bool operator==(const ListenerCounts&) const = default;
};

// The struct is filled by position, so the order of the calls has to follow the order of its
// fields. A null weapon gives 0 for shoot.
ListenerCounts Count(const Weapons::Weapon* weapon) {
    return {EventManager::OnCharacterDead.ListenerCount(),  EventManager::ScoreGemPickedUp.ListenerCount(),
            EventManager::OnPlayerLevelChanged.ListenerCount(), EventManager::OnPlayerSpawned.ListenerCount(),
            EventManager::OnWeaponSet.ListenerCount(),      EventManager::OnMatchFinished.ListenerCount(),
            EventManager::OnMatchLeft.ListenerCount(),      DailyQuests::UpdateCaller::CallbackCount(),
            weapon ? weapon->OnShoot.ListenerCount() : 0};
}

// Every kind, made or read back, started (twice, which adds nothing) and in use, then
// destroyed: every event it listened to has its old listeners only, and raising them after
// is safe.
TEST_F(QuestWorld, ADestroyedQuestOfEveryKindLeavesNoListener) {
    Weapons::ProjectileWeapon* gun = Armed(player);
    // Taken after arming, so that whatever listens on the gun or was set up by the fixture is part
    // of both counts.
    const ListenerCounts before = Count(gun);
    for (const char* type : {"MakeFragsQuest", "CollectGemsQuest", "ReachLevelQuest", "RunDistanceQuest", "ShotQuest",
                             "PlayMatchQuest", "CollectCoinsQuest"}) {
        for (bool readBack : {false, true}) {
            // Made by class name through the serializer in both rounds; a quest read back differs
            // only by the OnDeserialization call before its start.
            std::unique_ptr<DailyQuest> quest = DailyQuests::XmlCallbackSerializer::Create(type);
            ASSERT_TRUE(quest) << type;
            // High enough that no quest is completed here, and set before the quest is read back
            // or started.
            quest->TargetValue = 1000;
            if (readBack) quest->OnDeserialization(DailyQuests::XmlCallbackSerializer());
            quest->Start(t.runtime);
            quest->Start(t.runtime);
            // Raised by hand so that a quest following weapons attaches itself to the gun.
            // Otherwise its shoot listener might never be added, and its removal would go
            // untested.
            EventManager::OnWeaponSet.Invoke(player, gun);
            EXPECT_NE(Count(gun), before) << type << " listens to something";
            quest.reset();
            EXPECT_EQ(Count(gun), before) << type << (readBack ? " read back" : " made");
        }
    }
    // From here on no quest is alive, and the events are raised once more: a listener left behind
    // would be called on a destroyed object. The 120 frames do the same for the update callbacks.
    Blow blow(&player->Host());
    Kill(bot, &blow);
    EventManager::ScoreGemPickedUp.Invoke(nullptr, player->Score.Get());
    player->Respawn({0, 0, 0});
    t.Frames(120);
    gun->Shoot();
    EventManager::OnMatchLeft.Invoke(MakeRoom(false));
    t.Frames(1);
}

// A quest started without an update caller gets one made for it, with a warning.
TEST(UpdateCallerTest, ACallbackWithoutACallerMakesOneAndWarns) {
    // A plain runtime and not a QuestWorld, whose constructor adds an update caller and would hide
    // this case.
    Testing::TestRuntime t;
    Testing::LogCapture log;
    int calls = 0;
    const DailyQuests::UpdateCaller::Callback callback([&] { ++calls; });
    DailyQuests::UpdateCaller::AddUpdateCallback(t.runtime, callback);
    EXPECT_TRUE(log.Contains("There is no UpdateCaller"));
    t.Frames(3);
    EXPECT_EQ(calls, 3);
    DailyQuests::UpdateCaller::RemoveUpdateCallback(callback);
    t.Frames(1);
    EXPECT_EQ(calls, 3);

    // A second caller (the menu scene's copy after a match) stands down.
    Engine::SceneObject& copy = t.runtime.CreateObject("copy");
    copy.AddComponent<DailyQuests::UpdateCaller>();
    // The callback was removed above and is added again, so two frames take the count from 3 to 5.
    // With both callers at work it would reach 7.
    DailyQuests::UpdateCaller::AddUpdateCallback(t.runtime, callback);
    t.Frames(2);
    EXPECT_EQ(calls, 5) << "one call a frame, from the first caller";
    // The second caller does not merely stay quiet, its component is gone from the runtime.
    EXPECT_EQ(t.runtime.FindObjectsOfType<DailyQuests::UpdateCaller>().size(), 1u);
}

}  // namespace
