// Bots that chase, strafe, seek gems and wander allocate nothing once warmed up.
#include <gtest/gtest.h>

#include "BotFixture.h"
#include "Managers/GameManager.h"
#include "engine/core/Runtime.h"

#include "support/AllocationCounter.h"  // counts this program's allocations

namespace {

using Testing::Fighter;

class BotAllocationTest : public Testing::BotWorld {};

TEST_F(BotAllocationTest, AMinuteOfChasingStrafingAndWanderingAllocatesNothing) {
    game->EnableBotMove = true;
    // Three armed chasers (that never fire: attacks are off) around a player who stands still,
    // and one unarmed bot, which never turns to fight: it renews its gem search every frame,
    // finds no gem and wanders.
    const auto middle = Development::Bots::BotDifficulty::Middle;
    MakeCharacter("Player", {0, 0, 0}, false);
    Fighter* north = MakeCharacter("North", {0, 0, 8}, true, middle, "Weapons\\Typer");
    MakeCharacter("East", {8, 0, 0}, true, middle, "Weapons\\Typer");
    MakeCharacter("South", {0, 0, -8}, true, middle, "Weapons\\Typer");
    Fighter* loner = MakeCharacter("Loner", {-17, 0, -17}, true);
    Ready();
    Frames(60 * 30);  // warm up: paths, scratch lists and the event's listener list reach their sizes
    const size_t objects = t.runtime.LiveObjectCount();
    const Engine::Vector3 lonerFrom = loner->Host().Position();
    ASSERT_TRUE(AllocationCounter::Works());
    int chasing = 0, seeking = 0, strafing = 0;
    AllocationCounter::Start();
    for (int frame = 0; frame < 60 * 60; ++frame) {
        Frames(1);
        for (Fighter* bot : {north, loner}) {
            const auto kind = Brain(bot).MovingSlot().Kind();
            chasing += kind == Development::Bots::BotStateKind::MiddleMovingState ? 1 : 0;
            seeking += kind == Development::Bots::BotStateKind::FindScoreGemState ? 1 : 0;
            strafing += Brain(bot).IsStrafing ? 1 : 0;
        }
    }
    const size_t allocated = AllocationCounter::Stop();
    EXPECT_EQ(t.runtime.LiveObjectCount(), objects);
    EXPECT_GT(Engine::Vector3::Distance(loner->Host().Position(), lonerFrom), 1.0f) << "it really moved";
    // All of it happened while counting.
    EXPECT_GT(chasing, 600);
    EXPECT_GT(seeking, 600);
    EXPECT_GT(strafing, 600);
    EXPECT_EQ(allocated, 0u);
}

}  // namespace
