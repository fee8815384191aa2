// The rules that decide what a bot does: whom it sees, where it walks, when it strafes, wanders,
// heals, collects and fires.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Character/Invisibility.h"
#include "BotFixture.h"
#include "Bots/AttackState.h"
#include "Bots/BotStateSlot.h"
#include "Bots/FindHealState.h"
#include "Bots/FindScoreGemState.h"
#include "Bots/MiddleMovingState.h"
#include "Events/EventManager.h"
#include "Managers/GameManager.h"
#include "Pickups/ScoreGemPickup.h"
#include "Room/RoomManager.h"
#include "Character/ShootController.h"
#include "Weapons/Weapon.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/BoxCollider.h"

namespace Testing {
namespace {

using namespace Development;
using Bots::BotDifficulty;
using Bots::BotStateKind;

// ---- Whom a bot sees ----

TEST_F(BotWorld, TheClosestEnemySearchIsStrictlyInsideItsRadiusAndSkipsTheDeadTheHiddenAndItself) {
    Fighter* bot = MakeCharacter("Bot", {0, 0, 0}, true);
    Fighter* atRadius = MakeCharacter("AtRadius", {0, 0, 13}, false);
    Ready();
    Probe<Bots::AttackState> probe(bot);
    EXPECT_EQ(probe->GetClosestEnemy(13), nullptr) << "an enemy exactly at the radius is out of reach";
    EXPECT_EQ(probe->GetClosestEnemy(13.01f), atRadius);
    EXPECT_EQ(probe->GetClosestEnemy(-1), atRadius) << "a negative radius has no limit";

    Fighter* near = MakeCharacter("Near", {2, 0, 1}, false);
    Frames(1);
    EXPECT_EQ(probe->GetClosestEnemy(13), near);
    near->Invisibility->SetInvisibilityIterator(1);  // in a hide zone
    ASSERT_FALSE(near->IsVisible());
    EXPECT_EQ(probe->GetClosestEnemy(13.01f), atRadius) << "hidden in grass, even at point-blank range";
    near->Invisibility->SetInvisibilityIterator(0);
    near->IsDead = true;
    EXPECT_EQ(probe->GetClosestEnemy(13.01f), atRadius);
    atRadius->IsDead = true;
    EXPECT_EQ(probe->GetClosestEnemy(-1), nullptr) << "the bot never picks itself";
}

// In a crowd, and after characters were moved with no frame in between, the search still
// finds what a walk over the whole room finds: the nearest available character strictly within
// the radius, the first listed of equally near ones (the open ground leaves every lane clear).
TEST_F(BotWorld, InACrowdTheClosestEnemyIsTheNearestAvailableOneOfTheWholeRoom) {
    std::vector<Fighter*> everyone;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> along(-18.0f, 18.0f);
    for (int i = 0; i < 40; ++i)
        everyone.push_back(MakeCharacter(fmt::format("C{}", i), {along(random), 0, along(random)}, i % 2 == 0));
    everyone.push_back(MakeCharacter("Twin", everyone[0]->Host().Position() + Engine::Vector3{0, 0, 4}, false));
    everyone.push_back(MakeCharacter("TwinToo", everyone[0]->Host().Position() + Engine::Vector3{0, 0, 4}, false));
    Ready();
    everyone[7]->IsDead = true;
    auto expected = [&](Fighter* bot, float radius) {
        Fighter* best = nullptr;
        float bestDistance = 0;
        for (const auto& ref : rooms->Characters) {
            Fighter* c = ref.Get();
            if (!c || c == bot || c->IsDead || !c->IsVisible()) continue;
            const float d = Engine::Vector3::Distance(c->Host().Position(), bot->Host().Position());
            if (d < radius && (!best || d < bestDistance)) {
                best = c;
                bestDistance = d;
            }
        }
        return best;
    };
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        int found = 0;
        for (size_t i = 0; i < everyone.size(); i += 2) {
            Fighter* bot = everyone[i];
            if (!bot->Host().GetComponent<Bots::BotController>()) continue;
            Probe<Bots::AttackState> probe(bot);
            for (float radius : {3.0f, 5.0f, 13.0f}) {
                Fighter* want = expected(bot, radius);
                EXPECT_EQ(probe->GetClosestEnemy(radius), want) << bot->Host().Name() << " within " << radius;
                found += want ? 1 : 0;
            }
        }
        EXPECT_GT(found, 10) << "the crowd is dense enough to find enemies";
        // Everyone steps somewhere else, as a respawn or a push would put them, with no frame in
        // between; the bots face a new way too.
        for (Fighter* c : everyone) {
            c->Host().SetPosition({along(random), 0, along(random)});
            c->Host().SetRotation(Engine::Quaternion::Euler(0, along(random) * 10.0f, 0));
        }
    }
}

// The lane is what lies ahead of the bot (two rays 0.45 to either side of it), not the line to
// the enemy: a wall in front hides an enemy standing off to the side, and either ray suffices.
TEST_F(BotWorld, AWallInTheBotsOwnLaneHidesAnEnemyStandingToTheSide) {
    struct Case {
        const char* name;
        float wallX, wallWidth;  // a wall 3 ahead of the bot; width 0: none
        bool seen;
    };
    const Case cases[] = {
        {"no wall", 0, 0, true},
        {"wall across the lane", 0, 2, false},
        {"wall before the left ray only", -0.45f, 0.3f, false},
        {"wall before the right ray only", 0.45f, 0.3f, false},
        {"wall beside the lane", 2.5f, 1, true},
    };
    // The wall is moved between cases: the lane is cast afresh every frame.
    Fighter* bot = MakeCharacter("Bot", {0, 0, 0}, true);
    Fighter* enemy = MakeCharacter("Enemy", {6, 0, 5}, false);  // 7.8 away, well to the right
    Engine::SceneObject& wall = Box({0, 1.5f, 3}, {2, 3, 0.3f});
    Ready();
    Probe<Bots::AttackState> probe(bot);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wall.SetActive(c.wallWidth > 0);
        if (c.wallWidth > 0) {
            wall.SetPosition({c.wallX, 1.5f, 3});
            wall.GetComponent<Engine::BoxCollider>()->SetSize({c.wallWidth, 3, 0.3f});
        }
        Frames(1);
        EXPECT_EQ(probe->GetClosestEnemy(13), c.seen ? enemy : nullptr);
    }
}

// ---- Where a bot walks ----

TEST_F(BotWorld, ABotWithoutAPathStandsStillAndWithOneWalksTowardItsNextCorner) {
    Box({60, -0.5f, 0}, {10, 1, 10}, "Ground");  // an island nobody can walk to
    Fighter* bot = MakeCharacter("Bot", {0, 0, 0}, true);
    Box({5, 1.5f, 0}, {1, 3, 6});  // a rock between the bot and its goal
    Ready();
    Probe<Bots::AttackState> probe(bot);
    auto& input = Input(bot);
    auto* agent = bot->Host().GetComponent<Engine::NavMeshAgent>();

    input.MovingResultVector = {1, 0, 1};
    probe->SetTarget({60, 0, 0}, 0);
    probe->Move({60, 0, 0}, false);
    EXPECT_FALSE(agent->HasPath());
    EXPECT_EQ(input.MovingResultVector, Engine::Vector3::Zero());

    probe->SetTarget({10, 0, 0}, 0);
    probe->Move({10, 0, 0}, false);
    ASSERT_TRUE(agent->HasPath());
    ASSERT_GE(agent->Corners().size(), 3u) << "around the rock";
    const Engine::Vector3 toCorner = agent->Corners()[1] - bot->Host().Position();
    EXPECT_NEAR(Engine::Vector3::Angle(input.MovingResultVector, toCorner), 0.0f, 0.01f);
    EXPECT_GT(std::abs(input.MovingResultVector.z), 0.1f) << "the first leg goes round the rock, not straight at it";
}

// Strafes and pushes may leave a bot just off the walkable ground, where no path starts; it
// steps back instead of standing there for good. Off by more than 3 it stays.
TEST_F(BotWorld, ABotThatStrayedOffTheWalkableGroundStepsBackOntoIt) {
    Fighter* stray = MakeCharacter("Stray", {21.5f, 0, 0}, true);  // the mesh ends 0.5 inside the edge at 20
    Fighter* lost = MakeCharacter("Lost", {26, 0, 0}, true);
    Ready();
    for (Fighter* bot : {stray, lost}) {
        Probe<Bots::AttackState> probe(bot);
        probe->SetTarget({0, 0, 0}, 0);
        probe->Move({0, 0, 0}, false);
    }
    EXPECT_LT(Input(stray).MovingResultVector.x, -0.5f);
    EXPECT_EQ(Input(lost).MovingResultVector, Engine::Vector3::Zero());
}

TEST_F(BotWorld, AStrafeBegunNearAnEnemyRunsToItsEndAfterTheBotTurnsToAGem) {
    Fighter* bot = MakeCharacter("Bot", {0, 0, 0}, true);
    MakeCharacter("Enemy", {0, 0, 3}, false);
    Ready();
    Probe<Bots::AttackState> probe(bot);
    auto& input = Input(bot);
    auto& brain = Brain(bot);
    const Engine::Vector3 gem{-10, 0, -10};

    probe->SetTarget({0, 0, 3}, 5);
    probe->Move({0, 0, 3}, true);  // 3 away: a new strafe, sideways and forward or back
    ASSERT_TRUE(brain.IsStrafing);
    const Engine::Vector3 strafe = brain.StrafeDir();
    EXPECT_NEAR(std::abs(Engine::Vector3::Dot(brain.HorStrafeDir, Engine::Vector3::Right())), 1.0f, 1e-5f);
    const float length = brain.StrafeTime();
    EXPECT_GE(length, brain.MinStrafeTime);
    EXPECT_LE(length, brain.MaxStrafeTime);

    int strafingFrames = 0;
    for (int frame = 0; frame < 120 && brain.IsStrafing; ++frame) {
        Frames(1);
        probe->SetTarget(gem, 0.1f);
        probe->Move(gem, false);
        if (!brain.IsStrafing) break;
        ++strafingFrames;
        EXPECT_EQ(input.MovingResultVector, strafe) << "frame " << frame;
    }
    EXPECT_NEAR(strafingFrames, length * 60.0f, 1.5f) << "for the strafe's remaining time";
    const Engine::Vector3 toGem = gem - bot->Host().Position();
    EXPECT_LT(Engine::Vector3::Angle(input.MovingResultVector, toGem), 1.0f) << "then along the path to the gem";
}

TEST_F(BotWorld, WanderGoalsAreWholeNumbersFromMinusTwentyToNineteen) {
    Fighter* bot = MakeCharacter("Bot", {0, 0, 0}, true);
    Ready();
    Probe<Bots::AttackState> probe(bot);
    auto& brain = Brain(bot);
    std::set<int> xs, zs;
    for (int i = 0; i < 2000; ++i) {
        brain.RandomPlace = Engine::Vector3::Zero();
        probe->FreeMove();
        const Engine::Vector3 goal = brain.RandomPlace;
        ASSERT_EQ(goal.x, std::floor(goal.x));
        ASSERT_EQ(goal.z, std::floor(goal.z));
        ASSERT_EQ(goal.y, 0.0f);
        xs.insert(static_cast<int>(goal.x));
        zs.insert(static_cast<int>(goal.z));
    }
    for (const auto* values : {&xs, &zs}) {
        EXPECT_EQ(*values->begin(), -20);
        EXPECT_EQ(*values->rbegin(), 19);
        EXPECT_EQ(values->size(), 40u) << "every whole number between";
    }
    // A goal is kept until the bot is within 0.5 of it (along its path).
    brain.RandomPlace = {10, 0, 10};
    probe->FreeMove();
    EXPECT_EQ(brain.RandomPlace, (Engine::Vector3{10, 0, 10}));
    EXPECT_EQ(bot->Host().GetComponent<Engine::NavMeshAgent>()->Destination(), (Engine::Vector3{10, 0, 10}));
}

// ---- When a bot runs for an aid kit ----

TEST_F(BotWorld, TheMovingStatesSwitchByHealthEnemiesAndAidKits) {
    enum class From { Middle, Heal };
    struct Case {
        const char* name;
        From from;
        int health;       // of 100
        int enemyHealth;  // an enemy 3 ahead; 0: none
        bool kit;         // an aid kit 8 away
        BotStateKind next;
    };
    const Case cases[] = {
        {"40 against 100 within 5, a kit near: run for it", From::Middle, 40, 100, true, BotStateKind::FindHealState},
        {"40 against 100 within 5, no kit: fight", From::Middle, 40, 100, false, BotStateKind::MiddleMovingState},
        {"40 against 80: not more than twice as strong", From::Middle, 40, 80, true, BotStateKind::MiddleMovingState},
        {"60 alone and hurt, a kit near: go for it", From::Middle, 60, 0, true, BotStateKind::FindHealState},
        {"60 on the way to the kit: above half, back to fighting", From::Heal, 60, 0, true, BotStateKind::MiddleMovingState},
        {"exactly 50 on the way: stays", From::Heal, 50, 0, true, BotStateKind::FindHealState},
        {"51 on the way: leaves", From::Heal, 51, 0, true, BotStateKind::MiddleMovingState},
        {"30 and the kit gone: gems", From::Heal, 30, 0, false, BotStateKind::FindScoreGemState},
        {"full health, nobody in reach: gems", From::Middle, 100, 0, true, BotStateKind::FindScoreGemState},
    };
    Fighter* bot = MakeCharacter("Bot", {0, 0, 0}, true);
    Fighter* enemy = MakeCharacter("Enemy", {0, 0, 3}, false);
    Engine::SceneObject& kit = AidKitAt({8, 0, 0});
    Ready();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bot->SetHealth(c.health);
        enemy->IsDead = c.enemyHealth == 0;
        if (c.enemyHealth) enemy->SetHealth(c.enemyHealth);
        kit.SetPosition(c.kit ? Engine::Vector3{8, 0.2f, 0} : Engine::Vector3{0, 0.2f, -30});  // -30: beyond 13
        if (c.from == From::Middle) {
            Probe<Bots::MiddleMovingState> probe(bot);
            EXPECT_EQ(probe->Update(), c.next);
        } else {
            Probe<Bots::FindHealState> probe(bot);
            EXPECT_EQ(probe->Update(), c.next);
            if (c.next == BotStateKind::FindHealState) {
                EXPECT_EQ(probe->SelectedHeal(), &kit);
            }
        }
    }
}

// Played by the controller: a hurt bot at 60 of 100 with an aid kit in reach and an enemy in
// sight but not within 5 flips between the two states every frame (above half health it leaves
// the heal state, below its maximum it enters it again).
TEST_F(BotWorld, ABotAtSixtyAlternatesBetweenHealAndFightFromFrameToFrame) {
    game->EnableBotMove = true;
    Fighter* bot = MakeCharacter("Bot", {0, 0, 0}, true);
    MakeCharacter("Enemy", {0, 0, 10}, false);
    AidKitAt({-8, 0, 0});
    Ready();
    ASSERT_EQ(Brain(bot).MovingStateStr, "Development::Bots::MiddleMovingState") << "chasing at full health";
    bot->SetHealth(60);
    std::vector<std::string> seen;
    for (int i = 0; i < 6; ++i) {
        Frames(1);
        seen.push_back(Brain(bot).MovingStateStr);
    }
    EXPECT_EQ(seen[0], "Development::Bots::FindHealState");
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_NE(seen[i], seen[i - 1]) << i;
}

// ---- When a bot fires ----

TEST_F(BotWorld, AnEasyBotNeverFiresWhereAMiddleBotDoes) {
    game->EnableBotMove = true;
    game->EnableBotAttack = true;
    Fighter* easy = MakeCharacter("Easy", {-3, 0, 0}, true, BotDifficulty::Easy, "Weapons\\Typer");
    Fighter* middle = MakeCharacter("Middle", {3, 0, 0}, true, BotDifficulty::Middle, "Weapons\\Typer");
    MakeCharacter("Target", {0, 0, 6}, false);  // ahead of both, in reach
    Ready();
    int easyRequests = 0, middleRequests = 0;
    Input(easy).OnAttack()->AddListener(Events::AttackEvent::Callback([&](bool) { ++easyRequests; }));
    Input(middle).OnAttack()->AddListener(Events::AttackEvent::Callback([&](bool) { ++middleRequests; }));
    Frames(120);
    EXPECT_EQ(easyRequests, 0);
    EXPECT_GT(middleRequests, 0);
    EXPECT_EQ(Brain(easy).AttackStateStr, "Development::Bots::EasyAttackState");
    EXPECT_EQ(Brain(easy).MovingStateStr, "Development::Bots::EasyMovingState");
}

// The common case of a match: the enemy runs, the bot follows and shoots it in the back. Every
// weapon's projectiles must land on a character that walks away from them.
TEST_F(BotWorld, ABotChasingAFleeingCharacterHitsIt) {
    for (const char* weapon : {"Weapons\\Typer", "Weapons\\BigBoy"}) {
        SCOPED_TRACE(weapon);
        game->EnableBotMove = true;
        game->EnableBotAttack = true;
        Fighter* bot = MakeCharacter("Chaser", {0, 0, -16}, true, BotDifficulty::Middle, weapon);
        // A bot without its brain: its input holder says "straight away from the chaser".
        Fighter* runner = MakeCharacter("Runner", {0, 0, -12}, true, BotDifficulty::Easy);
        Brain(runner).SetEnabled(false);
        runner->SetHealth(100000);  // it must not fall before the run is over
        Ready();
        Events::EventManager::OnMatchStarted.Invoke(nullptr);  // the shooters learn their enemies
        Input(runner).MovingResultVector = {0, 0, 1};
        int hits = 0, shots = 0;
        int health = runner->GetHealth();
        Input(bot).OnAttack()->AddListener(Events::AttackEvent::Callback([&](bool) { ++shots; }));
        for (int frame = 0; frame < 150 && runner->Host().Position().z < 18; ++frame) {
            Frames(1);
            if (runner->GetHealth() < health) ++hits;
            health = runner->GetHealth();
        }
        EXPECT_GT(runner->Host().Position().z, -6.0f) << "the runner ran";
        EXPECT_GT(shots, 0);
        EXPECT_GE(hits, 3) << "shots fired: " << shots;
        t.runtime.Destroy(bot->Host());
        t.runtime.Destroy(runner->Host());
        rooms->Characters.clear();
        Frames(1);
    }
}

// A reloading bot keeps collecting gems with an enemy in reach and turns to fight once it can
// shoot again.
TEST_F(BotWorld, AGemSeekerFightsOnlyWhenItsWeaponCanShoot) {
    Fighter* bot = MakeCharacter("Bot", {0, 0, 0}, true, BotDifficulty::Middle, "Weapons\\Typer");
    MakeCharacter("Enemy", {0, 0, 6}, false);
    GemAt({-6, 0, 0});
    Ready();
    Weapons::Weapon* weapon = bot->ShootController->Weapon.Get();
    ASSERT_FALSE(weapon->CantShoot());
    Probe<Bots::FindScoreGemState> probe(bot);
    EXPECT_EQ(probe->Update(), BotStateKind::MiddleMovingState);
    weapon->CurrentReloadTime = 1;
    Probe<Bots::FindScoreGemState> reloading(bot);
    EXPECT_EQ(reloading->Update(), BotStateKind::FindScoreGemState);
    EXPECT_NE(reloading->SelectedGemObject(), nullptr);
}

// Played by the controller: while its weapon cannot shoot, a gem seeker with an enemy in reach
// and a clear lane casts no lane rays (nothing it decides depends on them); once the weapon is
// ready the same frame's searches cast the lane, fire and turn to the chase.
TEST_F(BotWorld, AGemSeekerThatCannotShootCastsNoLaneRays) {
    game->EnableBotMove = true;
    game->EnableBotAttack = true;
    Fighter* bot = MakeCharacter("Bot", {0, 0, 0}, true, BotDifficulty::Middle, "Weapons\\Typer");
    Fighter* enemy = MakeCharacter("Enemy", {0, 0, 18}, false);  // out of reach
    GemAt({-6, 0, 0});
    Ready();
    Frames(2);
    ASSERT_EQ(Brain(bot).MovingStateStr, "Development::Bots::FindScoreGemState");
    Weapons::Weapon* weapon = bot->ShootController->Weapon.Get();
    int requests = 0;
    Input(bot).OnAttack()->AddListener(Events::AttackEvent::Callback([&](bool) { ++requests; }));
    weapon->CurrentReloadTime = 1000;
    enemy->Host().SetPosition(bot->Host().Position() + bot->Host().Forward() * 6.0f);
    const uint64_t before = Brain(bot).LaneRays();
    Frames(10);
    EXPECT_EQ(Brain(bot).LaneRays(), before);
    EXPECT_EQ(Brain(bot).MovingStateStr, "Development::Bots::FindScoreGemState");
    EXPECT_EQ(requests, 0);

    weapon->CurrentReloadTime = 0;
    enemy->Host().SetPosition(bot->Host().Position() + bot->Host().Forward() * 6.0f);
    Frames(1);
    EXPECT_EQ(Brain(bot).LaneRays(), before + 2) << "both rays of the lane, once for all the frame's searches";
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(Brain(bot).MovingStateStr, "Development::Bots::MiddleMovingState");
}

// ---- Gems ----

// Each gem-seeking state holds one ScoreGemPickedUp listener, only while it is current.
TEST_F(BotWorld, EveryBotSeekingGemsHoldsExactlyOneGemListener) {
    game->EnableBotMove = true;
    std::vector<Fighter*> bots;
    // 16 apart: out of each other's reach.
    for (int i = 0; i < 3; ++i)
        bots.push_back(
            MakeCharacter("Bot" + std::to_string(i), {-16.0f + 16.0f * i, 0, -15}, true, BotDifficulty::Middle, "Weapons\\Typer"));
    for (float x : {-15.0f, -5.0f, 5.0f, 15.0f}) GemAt({x, 0, 10});
    const size_t others = Events::EventManager::ScoreGemPickedUp.ListenerCount();  // the registry's
    Ready();
    int seekingFrames = 0;
    size_t fewestAfterEnemy = bots.size();
    for (int frame = 0; frame < 400; ++frame) {
        Frames(1);
        size_t seeking = 0;
        for (Fighter* b : bots) seeking += Brain(b).MovingSlot().Kind() == BotStateKind::FindScoreGemState ? 1 : 0;
        seekingFrames += seeking == bots.size() ? 1 : 0;
        if (frame > 200) fewestAfterEnemy = std::min(fewestAfterEnemy, seeking);
        ASSERT_EQ(Events::EventManager::ScoreGemPickedUp.ListenerCount(), others + seeking) << "frame " << frame;
        if (frame == 200) {
            // An enemy in sight of the first bot turns it to fighting: its listener goes with it.
            Fighter* enemy = MakeCharacter("Enemy", bots[0]->Host().Position() + bots[0]->Host().Forward() * 4.0f, false);
            (void)enemy;
        }
    }
    EXPECT_GT(seekingFrames, 100);
    EXPECT_LT(fewestAfterEnemy, bots.size()) << "the fighter dropped its listener";
}

// A gem seeker renewed in its slot (as every frame) holds one listener, and the renewed one
// still hears that its gem was taken.
TEST_F(BotWorld, AGemSeekerRenewedInItsSlotStillForgetsAGemOnceItIsTaken) {
    Fighter* bot = MakeCharacter("Seeker", {0, 0, -10}, true);
    Pickups::ScoreGemPickup* gem = GemAt({0, 0, 12});
    Ready();
    const size_t others = Events::EventManager::ScoreGemPickedUp.ListenerCount();
    Bots::BotStateSlot slot;
    for (int renewal = 0; renewal < 3; ++renewal) {
        Bots::BotState* state = slot.Replace(BotStateKind::FindScoreGemState);
        ASSERT_NE(state, nullptr);
        state->Enter(Brain(bot), bot->Host());
        EXPECT_EQ(Events::EventManager::ScoreGemPickedUp.ListenerCount(), others + 1) << "renewal " << renewal;
        EXPECT_EQ(slot.As<Bots::FindScoreGemState>()->SelectedGemObject(), nullptr) << "a renewed state starts afresh";
        EXPECT_EQ(state->Update(), BotStateKind::FindScoreGemState);
        ASSERT_EQ(slot.As<Bots::FindScoreGemState>()->SelectedGemObject(), &gem->Host());
    }
    Events::EventManager::ScoreGemPickedUp.Invoke(gem, nullptr);
    EXPECT_EQ(slot.As<Bots::FindScoreGemState>()->SelectedGemObject(), nullptr);
    slot.Replace(BotStateKind::None);
    EXPECT_EQ(Events::EventManager::ScoreGemPickedUp.ListenerCount(), others);
}

TEST_F(BotWorld, BotsLeaveAGemAnEasyBotHasChosenAndForgetAGemOnceItIsTaken) {
    game->EnableBotMove = true;
    Fighter* easy = MakeCharacter("Easy", {-4, 0, 0}, true, BotDifficulty::Easy);
    Fighter* middle = MakeCharacter("Middle", {4, 0, 0}, true);
    Pickups::ScoreGemPickup* near = GemAt({0, 0, 3});
    Pickups::ScoreGemPickup* far = GemAt({0, 0, -12});
    Ready();
    Frames(1);
    ASSERT_EQ(Brain(easy).GetTarget(), &near->Host());
    Probe<Bots::FindScoreGemState> probe(middle);
    probe->Update();
    EXPECT_EQ(probe->SelectedGemObject(), &far->Host()) << "the nearer gem is the Easy bot's";
    Events::EventManager::ScoreGemPickedUp.Invoke(far, nullptr);
    EXPECT_EQ(probe->SelectedGemObject(), nullptr);
    EXPECT_EQ(probe->SelectedGem(), nullptr);
}

}  // namespace
}  // namespace Testing
