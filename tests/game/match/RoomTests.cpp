// Spawning, respawning and the two match modes.
#include <algorithm>
#include <cstddef>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "Character/PlayerInfo.h"
#include "Character/ShootController.h"
#include "Events/EventManager.h"
#include "MatchFixture.h"
#include "Room/BattleRoyaleRoom.h"
#include "Room/DeathmatchRoom.h"
#include "Room/MockSpawnManager.h"
#include "Room/RespawnManager.h"
#include "Room/RoomManager.h"
#include "Settings/PlayerProfile.h"
#include "Weapons/Weapon.h"
#include "engine/render/MeshRenderer.h"

using namespace Development;
using Engine::Vector3;
using Testing::Blow;
using Testing::Fighter;
using Events::EventManager;

namespace {

// Plays spawning, respawning and whole matches frame by frame in a test world and checks where
// characters end up, who is listed and who wins. The spawn tests ask a spawn manager for points or
// let the room manager fill a match. The respawn tests switch the room manager off, list their own
// fighters in its Characters, kill them and step frames until IsDead clears. The room tests extend
// that fixture with listeners for match start and finish. EventManager's events are shared by all
// tests, so a listener has to be removed before the data it writes to goes away.
class SpawnTest : public Testing::MatchWorld {};

// The positions drawn by `draws` free-point choices.
std::set<std::pair<float, float>> Drawn(Room::MockSpawnManager& spawns, int draws) {
    // The set drops repeats, so the result tells which points can be drawn, not how often. x and z
    // are enough to identify a point because the height of each draw is checked to be zero.
    std::set<std::pair<float, float>> seen;
    for (int i = 0; i < draws; ++i) {
        const Vector3 p = spawns.GetFreeSpawnPoint();
        EXPECT_EQ(p.y, 0.0f);
        seen.emplace(p.x, p.z);
    }
    return seen;
}

// The limit counts as crowded. A fighter at x = 10 is exactly 10 from the point at 0 and blocks
// it, but 20 from the point at 30, which stays free. At 10.01 both points are offered again.
TEST_F(SpawnTest, APointExactlyTenAwayIsNotFree) {
    SpawnPoint({0, 0, 0});
    SpawnPoint({30, 0, 0});
    Fighter* standing = MakeFighter("standing", {10, 0, 0}, false);
    Room::MockSpawnManager spawns(rt());
    EXPECT_EQ(Drawn(spawns, 40), (std::set<std::pair<float, float>>{{30.0f, 0.0f}}));
    standing->Host().SetPosition({10.01f, 0, 0});
    // With an even choice between two points, 40 draws miss one of them with a chance of about 2
    // in 2^40, so comparing the whole set does not make the test flaky.
    EXPECT_EQ(Drawn(spawns, 40), (std::set<std::pair<float, float>>{{0.0f, 0.0f}, {30.0f, 0.0f}}));
    // The dead are inactive and crowd nothing.
    standing->Host().SetPosition({0, 0, 1});
    // The fighter now stands one unit from the first point, so only its being inactive can explain
    // that both points are still drawn.
    standing->Host().SetActive(false);
    EXPECT_EQ(Drawn(spawns, 40).size(), 2u);
}

// The one fighter is about 3.6 from the marker at height 3 and 2 from the other, both inside the
// limit of 10, so no point is free. The choice then falls back to all points, and the marker's
// height is replaced by zero.
TEST_F(SpawnTest, WithNoFreePointACharacterStillSpawnsAtAnyPointAtHeightZero) {
    Engine::SceneObject& high = SpawnPoint({0, 3, 0});
    SpawnPoint({4, 0, 0});
    MakeFighter("crowd", {2, 0, 0}, false);
    Room::MockSpawnManager spawns(rt());
    EXPECT_FALSE(high.GetComponent<Engine::MeshRenderer>()->Enabled());  // markers are hidden in play
    EXPECT_EQ(Drawn(spawns, 40), (std::set<std::pair<float, float>>{{0.0f, 0.0f}, {4.0f, 0.0f}}));

    const auto& bob = *rt().Resources().RequireTemplate("Characters\\Bob").GetComponent<Fighter>();
    Fighter* spawned = spawns.SpawnBotCharacter(bob.Host(), Bots::BotDifficulty::Middle);
    ASSERT_NE(spawned, nullptr);
    EXPECT_EQ(spawned->Host().Position().y, 0.0f);
    EXPECT_FALSE(spawned->IsPlayer);
}

// The room manager spawns the player first, armed by the respawn manager and named after the
// profile, then the bots, each with a nickname of its own.
TEST_F(SpawnTest, ThePlayerComesFirstArmedAndNamedThenEveryBotWithItsOwnNickname) {
    auto* profile = rt().CreateObject("Profile").AddComponent<Settings::PlayerProfile>();
    // The name has to be set before the frame that spawns the match, since the player's PlayerInfo
    // is filled then.
    profile->SetPlayerNickname("Alder");  // also a bot nickname: bots must not take it
    // The points lie 15 apart, from x = 0 to 105. That is more than the 10 a free point needs, so
    // a character on one point does not crowd its neighbours.
    for (int i = 0; i < 8; ++i) SpawnPoint({static_cast<float>(i) * 15.0f, 0, 0});
    // Made in this order, the room manager would have its first frame first without the
    // respawn manager's execution order.
    Engine::SceneObject& match = rt().CreateObject("Match");
    auto* rooms = match.AddComponent<Room::RoomManager>();
    match.AddComponent<Room::RespawnManager>();
    std::vector<std::string> spawnOrder;
    // The callback captures the local vector by reference and is kept in a variable, so that the
    // same object can be removed again right after the spawning frame.
    const Events::PlayerSpawned::Callback journal([&](Fighter* c) { spawnOrder.push_back(c->IsPlayer ? "player" : "bot"); });
    EventManager::OnPlayerSpawned.AddListener(journal);
    Frames(1);
    EventManager::OnPlayerSpawned.RemoveListener(journal);

    ASSERT_EQ(rooms->Characters.size(), 8u);
    EXPECT_EQ(spawnOrder.front(), "player");
    // Seven bots and the player make up the eight listed characters. A bot announced twice would
    // push this count past seven.
    EXPECT_EQ(std::count(spawnOrder.begin(), spawnOrder.end(), "bot"), 7);
    Fighter* player = rooms->Characters.front().Get();
    ASSERT_TRUE(player->IsPlayer);
    // Name tells which character was selected, while the nickname taken from the profile sits in
    // PlayerInfo.
    EXPECT_EQ(player->Name, "Bob");  // the restored default selection
    EXPECT_EQ(player->PlayerInfo->Name, "Alder");
    ASSERT_TRUE(player->ShootController->Weapon);
    EXPECT_EQ(player->ShootController->Weapon->Name, "Big Boy");
    std::set<std::string> names;
    // Index 0 is the player, checked above, so the bots start at 1.
    for (size_t i = 1; i < rooms->Characters.size(); ++i) {
        Fighter* bot = rooms->Characters[i].Get();
        EXPECT_FALSE(bot->IsPlayer);
        EXPECT_TRUE(bot->ShootController->Weapon) << i;
        names.insert(bot->PlayerInfo->Name);
    }
    // Seven bots put seven entries into a set, which is possible only if no two share a nickname.
    EXPECT_EQ(names.size(), 7u);
    EXPECT_EQ(names.count("Alder"), 0u);
    for (const std::string& n : names)
        EXPECT_NE(std::find(Room::RoomManager::Nicknames().begin(), Room::RoomManager::Nicknames().end(), n),
                  Room::RoomManager::Nicknames().end())
            << n;
}

// ---- Respawn ----

class RespawnTest : public Testing::MatchWorld {
protected:
    RespawnTest() {
        Engine::SceneObject& match = rt().CreateObject("Match");
        rooms = match.AddComponent<Room::RoomManager>();
        rooms->SetEnabled(false);  // no spawning of its own: the tests place their characters
        respawns = match.AddComponent<Room::RespawnManager>();
        respawns->BotRespawnRadius = 12;
        // Bots come back in this mode. Under BattleRoyale the same death is final, so tests of
        // that mode select it themselves.
        game->SelectRoomMode(Room::RoomMode::Deathmatch);
    }
    // Makes a fighter and lists it by hand, in place of the spawning that is switched off. The
    // list keeps the order of the calls.
    Fighter* Enlist(const std::string& name, Vector3 position, bool player) {
        Fighter* f = MakeFighter(name, position, player);
        rooms->Characters.emplace_back(f);
        return f;
    }
    // Goes through TakeDamage instead of setting IsDead, so the death takes the ordinary path that
    // leads to a respawn or a finish. The tests count on a default Blow being deadly at once,
    // within this call.
    void Kill(Fighter* f) {
        Blow blow;
        f->TakeDamage(&blow);
    }
    // Frames until `f` is alive again or `seconds` have passed; the seconds it took, or -1.
    double UntilAlive(Fighter* f, double seconds) {
        // A frame is stepped before the first look, so a success is at least one frame long and
        // cannot be mistaken for 0 or -1. A fighter that is already alive at the call also returns
        // after one frame, so callers kill it first.
        const double start = Now();
        while (Now() - start < seconds) {
            Frames(1);
            if (!f->IsDead) return Now() - start;
        }
        return -1;
    }

    Room::RoomManager* rooms = nullptr;
    Room::RespawnManager* respawns = nullptr;
};

// Expects the highest-numbered point that no living character crowds. A bot needs more than 12
// from the player and more than 5 from other bots; the player needs more than 5 from bots. With
// the player at (40, 0, 12), point 2 is exactly 12 away and ruled out, while point 1 is about 23
// away and wins.
TEST_F(RespawnTest, TheFreePointIsTheLastOneNobodyCrowds) {
    struct Other {
        Vector3 position;
        bool player;
        bool dead;
    };
    struct Case {
        const char* what;
        bool playerRespawns;
        std::vector<Other> others;
        int expected;  // index of the point, -1: none
    };
    // Points 0, 1, 2 at x = 0, 20, 40; BotRespawnRadius 12.
    const std::vector<Case> cases = {
        {"nobody around: the last point", false, {}, 2},
        {"the player 11 from the last point keeps bots off it", false, {{{40, 0, 11}, true, false}}, 1},
        {"the player exactly 12 away still does", false, {{{40, 0, 12}, true, false}}, 1},
        {"the player 12.1 away does not", false, {{{40, 0, 12.1f}, true, false}}, 2},
        {"another bot 5.1 away is allowed", false, {{{40, 0, 0}, true, false}, {{25.1f, 0, 0}, false, false}}, 1},
        {"another bot exactly 5 away is not", false, {{{40, 0, 0}, true, false}, {{25, 0, 0}, false, false}}, 0},
        {"the dead crowd nothing", false, {{{40, 0, 0}, true, true}}, 2},
        {"the player keeps only 5 from bots", true, {{{40, 0, 6}, false, false}}, 2},
        {"for the player another bot within 5 crowds", true, {{{40, 0, 5}, false, false}}, 1},
        {"everything crowded: no point", false,
         {{{0, 0, 0}, false, false}, {{20, 0, 0}, false, false}, {{40, 0, 0}, true, false}}, -1},
    };
    // The index in this vector is what the expected column refers to. A braced list is evaluated
    // from left to right, so the points are also created in this order.
    const std::vector<Engine::SceneObject*> points = {&SpawnPoint({0, 0, 0}), &SpawnPoint({20, 0, 0}), &SpawnPoint({40, 0, 0})};
    // Also amid a crowd standing well away (60 and more), which the room's grid of characters
    // sorts into cells: the same points.
    for (const int bystanders : {0, 40})
        for (const Case& c : cases) {
            // Fighters of earlier cases stay in the scene. Emptying the list is what takes them
            // out of the search, so each case sees just its own characters.
            rooms->Characters.clear();
            // Places bystander i in rows of ten: number 25 gets x = 5 * 9 - 20 = 25 and z = 60 + 2
            // * 7 = 74. All of them have z of at least 60, beyond both crowding limits for points
            // at z = 0.
            auto crowd = [&](int from, int to) {
                for (int i = from; i < to; ++i)
                    Enlist("bystander", {static_cast<float>(i % 10) * 9.0f - 20.0f, 0, 60.0f + static_cast<float>(i / 10) * 7.0f},
                           false);
            };
            // Half of the bystanders are listed before the characters that matter and half after,
            // so the result cannot hang on a place in the list.
            crowd(0, bystanders / 2);
            Fighter* respawning = Enlist("respawning", {100, 0, 100}, c.playerRespawns);
            // The flag is set directly because the search is called by hand below; no death has to
            // be played out.
            respawning->IsDead = true;
            for (const Other& o : c.others) Enlist("other", o.position, o.player)->IsDead = o.dead;
            crowd(bystanders / 2, bystanders);
            Engine::SceneObject* found = respawns->FindFreeSpawnPoint(*respawning, points);
            // Turns the returned object into its index, with a null result becoming -1, the
            // table's value for no free point.
            EXPECT_EQ(found ? static_cast<int>(std::find(points.begin(), points.end(), found) - points.begin()) : -1,
                      c.expected)
                << c.what << ", " << bystanders << " bystanders";
        }
}

TEST_F(RespawnTest, ADeadBotComesBackAfterTheDelayAtThePointsOwnHeight) {
    respawns->MinBotRespawnSeconds = 2;
    respawns->MaxBotRespawnSeconds = 3;
    SpawnPoint({50, 1.5f, 0});
    Fighter* bot = Enlist("bot", {0, 0, 0}, false);
    // The player stands about 58 from the point, far outside the radius of 12, so the point is
    // free whenever the bot is due.
    Enlist("player", {0, 0, 30}, true);
    Frames(1);
    std::vector<double> waits;
    for (int i = 0; i < 6; ++i) {
        Kill(bot);
        ASSERT_TRUE(bot->IsDead);
        const double took = UntilAlive(bot, 4);
        ASSERT_GE(took, 2.0 - 1e-6);
        // The return is seen only after a whole frame, so it may come up to 1/60 s past the
        // longest delay. The 1e-6 takes up rounding.
        ASSERT_LE(took, 3.0 + 1.0 / 60.0 + 1e-6);
        EXPECT_TRUE(bot->Host().ActiveSelf());
        // Unlike a first spawn, which puts the character at height zero, a respawn keeps the 1.5
        // of the point.
        EXPECT_EQ(bot->Host().Position(), (Vector3{50, 1.5f, 0}));
        // Takes the bot off the point, so the next round's position check proves a new move.
        bot->Host().SetPosition({0, 0, 0});
        waits.push_back(took);
    }
    // Six waits within 0.05 s of each other would point to a fixed delay. The spread shows that a
    // new one is drawn for each death.
    EXPECT_GT(*std::max_element(waits.begin(), waits.end()) - *std::min_element(waits.begin(), waits.end()), 0.05);
}

TEST_F(RespawnTest, NeitherTheBattleRoyaleNorThePlayerBringsAnybodyBack) {
    // Equal limits fix the delay at one second, so waiting three seconds is long enough to show
    // that nobody returns.
    respawns->MinBotRespawnSeconds = respawns->MaxBotRespawnSeconds = 1;
    SpawnPoint({50, 0, 0});
    Fighter* bot = Enlist("bot", {0, 0, 0}, false);
    Fighter* player = Enlist("player", {0, 0, 30}, true);
    Frames(1);
    Kill(player);
    EXPECT_EQ(UntilAlive(player, 3), -1);
    // The mode is switched before the bot dies, with the same point and delay still in place, so
    // the mode alone keeps the bot dead.
    game->SelectRoomMode(Room::RoomMode::BattleRoyale);
    Kill(bot);
    EXPECT_EQ(UntilAlive(bot, 3), -1);
}

TEST_F(RespawnTest, WithEveryPointCrowdedABotWaitsThenTakesThePointWithinASecondOfItsFreeing) {
    respawns->MinBotRespawnSeconds = respawns->MaxBotRespawnSeconds = 1;
    SpawnPoint({0, 0, 0});
    Fighter* bot = Enlist("bot", {30, 0, 0}, false);
    Fighter* player = Enlist("player", {3, 0, 0}, true);
    Frames(1);
    Kill(bot);
    // The player is 3 from the only point, inside the radius of 12. The bot is due after one
    // second, so 4.3 s shows that it goes on waiting and does not appear on a crowded point.
    EXPECT_EQ(UntilAlive(bot, 4.3), -1);
    player->Host().SetPosition({0, 0, 40});
    const double took = UntilAlive(bot, 2);
    EXPECT_GT(took, 0);
    // Measured from the moment the player moved away, not from the death: a waiting bot looks
    // again within a second, plus the frame in which it is seen.
    EXPECT_LE(took, 1.0 + 1.0 / 60.0 + 1e-6);
    EXPECT_EQ(bot->Host().Position(), (Vector3{0, 0, 0}));
}

// Both bots die between the same two frames with the same delay, so they are due together. The
// second choice must already count the first bot as alive on its point, or both would pick the
// same one.
TEST_F(RespawnTest, TwoBotsDueInTheSameFrameDoNotShareAPoint) {
    respawns->MinBotRespawnSeconds = respawns->MaxBotRespawnSeconds = 2;
    SpawnPoint({0, 0, 0});
    SpawnPoint({40, 0, 0});
    Fighter* first = Enlist("first", {20, 0, 20}, false);
    Fighter* second = Enlist("second", {20, 0, -20}, false);
    Enlist("player", {20, 0, 60}, true);
    Frames(1);
    Kill(first);
    Kill(second);
    const double took = UntilAlive(first, 3);
    EXPECT_GT(took, 0);
    EXPECT_FALSE(second->IsDead);  // the same frame
    // The two points are exactly 40 apart, so this distance means that each bot has a point of its
    // own.
    EXPECT_GE(Vector3::Distance(first->Host().Position(), second->Host().Position()), 40.0f);
}

TEST_F(RespawnTest, ARespawnThatComesDueAfterTheFinishIsDropped) {
    respawns->MinBotRespawnSeconds = respawns->MaxBotRespawnSeconds = 2;
    auto* room = rt().CreateObject("Room").AddComponent<Room::DeathmatchRoom>();
    SpawnPoint({50, 0, 0});
    Fighter* bot = Enlist("bot", {0, 0, 0}, false);
    Enlist("player", {0, 0, 30}, true);
    Frames(1);
    Kill(bot);
    // Half a second of the two has passed, so the respawn is still pending when the match
    // finishes. The wait of four seconds below runs well past its due time.
    Frames(30);
    room->FinishMatch();
    EXPECT_EQ(UntilAlive(bot, 4), -1);
}

// ---- Time alive ----

TEST_F(RespawnTest, LifetimesStopWhileDeadContinueAfterARespawnAndKeepCountingAfterTheFinish) {
    respawns->MinBotRespawnSeconds = respawns->MaxBotRespawnSeconds = 2;
    auto* room = rt().CreateObject("Room").AddComponent<Room::DeathmatchRoom>();
    SpawnPoint({50, 0, 0});
    Fighter* bot = Enlist("bot", {0, 0, 0}, false);
    Fighter* player = Enlist("player", {0, 0, 30}, true);
    Frames(1);
    EXPECT_EQ(room->LifetimeOf(bot), 0.0f);  // the first frame only makes the entry
    Frames(60);
    EXPECT_NEAR(room->LifetimeOf(bot), 1.0f, 1e-3f);
    Kill(bot);
    Frames(60);
    EXPECT_NEAR(room->LifetimeOf(bot), 1.0f, 1e-3f) << "the dead keep their time";
    ASSERT_GT(UntilAlive(bot, 3), 0);
    // Half a second on top of the 1.0 kept through death gives 1.5. The margin of 0.05, three
    // frames, leaves room for the frame of the return.
    Frames(30);
    EXPECT_NEAR(room->LifetimeOf(bot), 1.5f, 0.05f) << "and go on from it once back";
    // Listed once although announced twice (spawn and respawn).
    EventManager::OnPlayerSpawned.Invoke(bot);
    EXPECT_EQ(std::count_if(rooms->Characters.begin(), rooms->Characters.end(), [&](const auto& c) { return c.Get() == bot; }), 1);
    const float atFinish = room->LifetimeOf(player);
    room->FinishMatch();
    Frames(60);
    EXPECT_FALSE(player->Host().ActiveSelf());
    EXPECT_NEAR(room->LifetimeOf(player), atFinish + 1.0f, 1e-3f) << "switched off is not dead";
}

// A character that is always made in the same place, as an allocator that hands a freed block
// straight back would make it.
class SameSlotCharacter : public Fighter {
public:
    // A new expression for this type picks these class-level operators over the global ones, so
    // the component lands in the fixed slot.
    static void* operator new(std::size_t size);
    static void operator delete(void* p) noexcept;
};
// Raw storage, aligned for the class and with room for one character. It has to follow the class
// because sizeof needs the complete type.
alignas(SameSlotCharacter) unsigned char sameSlot[sizeof(SameSlotCharacter)];
bool sameSlotTaken = false;
void* SameSlotCharacter::operator new(std::size_t size) {
    // A second character while the first still lives, or a larger derived type, gets bad_alloc
    // instead of being built over the slot.
    if (sameSlotTaken || size > sizeof(sameSlot)) throw std::bad_alloc();
    sameSlotTaken = true;
    return sameSlot;
}
void SameSlotCharacter::operator delete(void*) noexcept { sameSlotTaken = false; }

// Guards against lifetimes kept by address alone. The new character sits exactly where the old one
// was, and would then go on from the old one's second instead of starting at zero.
TEST_F(RespawnTest, ACharacterMadeWhereAGoneOneLivedCountsItsOwnLifetime) {
    auto* room = rt().CreateObject("Room").AddComponent<Room::DeathmatchRoom>();
    Enlist("player", {0, 0, 30}, true);
    Engine::SceneObject& first = rt().CreateObject("First");
    Fighter* gone = first.AddComponent<SameSlotCharacter>();
    rooms->Characters.emplace_back(gone);
    // One frame makes the entry and the other 60 count, which gives exactly one second.
    Frames(61);
    ASSERT_NEAR(room->LifetimeOf(gone), 1.0f, 1e-3f);
    rt().Destroy(first);
    // The destroyed character must have released the slot by the end of this frame, or making the
    // second one would throw.
    Frames(1);
    Engine::SceneObject& second = rt().CreateObject("Second");
    Fighter* fresh = second.AddComponent<SameSlotCharacter>();
    ASSERT_EQ(static_cast<void*>(fresh), static_cast<void*>(gone)) << "made in the place the gone one was freed from";
    rooms->Characters.emplace_back(fresh);
    Frames(1);
    EXPECT_EQ(room->LifetimeOf(fresh), 0.0f) << "its first frame only makes its entry";
    Frames(30);
    EXPECT_NEAR(room->LifetimeOf(fresh), 0.5f, 1e-3f);
}

// ---- The rooms ----

class RoomModeTest : public RespawnTest {
protected:
    // The listeners are added before a test makes its room, so no start or finish is missed.
    RoomModeTest() {
        EventManager::OnMatchFinished.AddListener(finished);
        EventManager::OnMatchStarted.AddListener(started);
    }
    // The callbacks capture this, so they must be gone from the shared events before the fixture
    // is destroyed.
    ~RoomModeTest() override {
        EventManager::OnMatchFinished.RemoveListener(finished);
        EventManager::OnMatchStarted.RemoveListener(started);
    }
    std::vector<std::pair<Room::Room*, Fighter*>> finishes;
    int starts = 0;
    // Initialised in place, the callbacks exist before the constructor body adds them, and they
    // are destroyed before the members they write to.
    Events::MatchEvent::Callback finished{[this](Room::Room* r, Fighter* w) { finishes.emplace_back(r, w); }};
    Events::StartMatchEvent::Callback started{[this](Room::Room*) { ++starts; }};
};

// The first frame counts the game and the second announces the start. A second FinishMatch must
// not raise the event again, and later frames must change neither count.
TEST_F(RoomModeTest, ADeathmatchStartsAFrameAfterItsFirstFrameCountsAGameAndFinishesOnce) {
    Fighter* bot = Enlist("bot", {0, 0, 0}, false);
    Fighter* player = Enlist("player", {0, 0, 30}, true);
    auto* room = rt().CreateObject("Room").AddComponent<Room::DeathmatchRoom>();
    EXPECT_EQ(room->RoomMode, Room::RoomMode::Deathmatch);
    EXPECT_EQ(game->GetCountOfGames(), 0);
    Frames(1);
    EXPECT_EQ(game->GetCountOfGames(), 1);
    EXPECT_EQ(starts, 0);
    Frames(1);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(room->Player(), player);
    room->FinishMatch();
    room->FinishMatch();
    ASSERT_EQ(finishes.size(), 1u);
    EXPECT_EQ(finishes[0].first, room);
    EXPECT_EQ(finishes[0].second, player);
    EXPECT_TRUE(room->IsMatchFinished);
    EXPECT_FALSE(bot->Host().ActiveSelf());
    EXPECT_FALSE(player->Host().ActiveSelf());
    Frames(5);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(game->GetCountOfGames(), 1);
}

TEST_F(RoomModeTest, ABattleRoyaleFinishesAtTheDeathThatLeavesOneAlive) {
    // The base fixture selected Deathmatch, so the mode is changed before the room is made.
    game->SelectRoomMode(Room::RoomMode::BattleRoyale);
    Fighter* player = Enlist("player", {0, 0, 30}, true);
    Fighter* a = Enlist("a", {0, 0, 0}, false);
    Fighter* b = Enlist("b", {20, 0, 0}, false);
    auto* room = rt().CreateObject("Room").AddComponent<Room::BattleRoyaleRoom>();
    EXPECT_EQ(room->RoomMode, Room::RoomMode::BattleRoyale);
    Frames(2);
    EXPECT_EQ(starts, 1);
    // Leaves the player and b alive, so the match goes on. The next kill leaves b alone and
    // finishes the match inside the call, with no frame in between.
    Kill(a);
    EXPECT_TRUE(finishes.empty());
    Kill(player);  // the survivor is a bot, and it is the winner
    ASSERT_EQ(finishes.size(), 1u);
    EXPECT_EQ(finishes[0].second, b);
    EXPECT_FALSE(b->Host().ActiveSelf());
    // The match is over, so neither another finish nor the death of the last survivor may announce
    // it again.
    room->FinishMatch();
    Kill(b);
    EXPECT_EQ(finishes.size(), 1u);
    EXPECT_EQ(UntilAlive(a, 8), -1);  // nobody comes back in this mode
}

TEST_F(RoomModeTest, ABattleRoyaleWithNobodyAliveHasNoWinner) {
    Fighter* player = Enlist("player", {0, 0, 30}, true);
    auto* room = rt().CreateObject("Room").AddComponent<Room::BattleRoyaleRoom>();
    Frames(2);
    // Setting the flag skips the death path, so the explicit FinishMatch below is what ends the
    // match, with nobody left alive.
    player->IsDead = true;
    room->FinishMatch();
    ASSERT_EQ(finishes.size(), 1u);
    // The event is still raised, with a null winner, so its listeners have to cope with null.
    EXPECT_EQ(finishes[0].second, nullptr);
}

}  // namespace
