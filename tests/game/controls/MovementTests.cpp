// Movement of characters from their input: the speed ramp, full speed for any push, the ground
// plane, turning, and walking relative to the player's view.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Character/JoystickPlayerController.h"
#include "ControlsFixture.h"
#include "engine/physics/BoxCollider.h"

using namespace Development;
using Testing::Fighter;

namespace {

constexpr float Frame = 1.0f / 60.0f;

class MovementTest : public Testing::ControlsWorld {
protected:
    // A bot at the origin whose first frame has run (the repository speed is in), then tuned.
    Fighter* Walker(float speed = 6.0f, float acceleration = 4.0f) {
        Fighter* c = SpawnCharacter("walker", {});
        input = MakeBot(c);
        t.Frames(1);
        c->PlayerController->CharacterSpeed = speed;
        c->PlayerController->Acceleration = acceleration;
        return c;
    }
    // How far one frame takes the character.
    float Step(Fighter* c) {
        const Engine::Vector3 before = c->Host().Position();
        t.Frames(1);
        return Engine::Vector3::Distance(before, c->Host().Position());
    }
    Character::MockPlayerController* input = nullptr;
};

TEST_F(MovementTest, TheSpeedComesFromTheRepositoryAtTheFirstFrame) {
    Fighter* c = SpawnCharacter("walker", {});
    c->PlayerController->CharacterSpeed = 1;
    t.Frames(1);
    EXPECT_FLOAT_EQ(c->PlayerController->GetSpeed(), 5.5f);
}

TEST_F(MovementTest, FullSpeedAQuarterSecondAfterPushingWithAcceleration4AndAnInstantStop) {
    Fighter* c = Walker();
    input->MovingResultVector = {0, 0, 1};
    float covered = 0;
    for (int frame = 1; frame <= 14; ++frame) {
        const float step = Step(c);
        // Each frame moves at the factor reached in that frame: 4 x frame / 60 of full speed.
        ASSERT_NEAR(step, 6.0f * Frame * (4.0f * static_cast<float>(frame) * Frame), 1e-4f) << "frame " << frame;
        covered += step;
        ASSERT_LT(c->PlayerController->SpeedFactor(), 1.0f);
    }
    covered += Step(c);  // the fifteenth frame: 0.25 s
    EXPECT_NEAR(c->PlayerController->SpeedFactor(), 1.0f, 1e-5f);
    // 0.1 x (4/60) x (1 + 2 + ... + 15) = 0.8 units in the ramp.
    EXPECT_NEAR(covered, 0.8f, 1e-3f);
    EXPECT_NEAR(Step(c), 6.0f * Frame, 1e-5f);
    EXPECT_FLOAT_EQ(c->PlayerController->SpeedFactor(), 1.0f) << "cut to 1, never above";
    EXPECT_NEAR(c->PlayerController->Velocity().z, 6.0f, 1e-3f);

    input->MovingResultVector = {};
    EXPECT_EQ(Step(c), 0.0f) << "releasing stops at once";
    EXPECT_EQ(c->PlayerController->SpeedFactor(), 0.0f);
    input->MovingResultVector = {0, 0, 1};
    EXPECT_NEAR(Step(c), 6.0f * Frame * 4.0f * Frame, 1e-5f) << "every start ramps up again";
}

TEST_F(MovementTest, AnyPushWalksAtFullSpeedOnceRamped) {
    struct Case {
        Engine::Vector3 push;
        Engine::Vector3 heading;
    } cases[] = {
        {{0, 0, 1}, {0, 0, 1}},
        {{0, 0, 0.3f}, {0, 0, 1}},
        {{-0.2f, 0, 0.2f}, {-0.70710678f, 0, 0.70710678f}},
        {{0.05f, 0.9f, 0}, {1, 0, 0}},  // the vertical part does not count
    };
    for (const Case& k : cases) {
        Fighter* c = Walker();
        input->MovingResultVector = k.push;
        t.Frames(20);
        const Engine::Vector3 before = c->Host().Position();
        t.Frames(1);
        const Engine::Vector3 moved = c->Host().Position() - before;
        EXPECT_NEAR(moved.Magnitude(), 6.0f * Frame, 1e-5f) << k.push.x << "," << k.push.z;
        EXPECT_NEAR(Engine::Vector3::Dot(moved.Normalized(), k.heading), 1.0f, 1e-5f);
        t.runtime.Destroy(c->Host());
        t.Frames(1);
    }
}

TEST_F(MovementTest, APushedUpCharacterIsBackOnTheGroundAfterItsMovementStep) {
    Fighter* c = Walker();
    c->Host().SetPosition({0, 0.7f, 0});  // where an upward push from a collision left it
    input->MovingResultVector = {1, 0, 0};
    t.Frames(1);
    EXPECT_EQ(c->Host().Position().y, 0.0f);
    EXPECT_GT(c->Host().Position().x, 0.0f);

    // Standing still, too.
    input->MovingResultVector = {};
    c->Host().SetPosition({2, 1.5f, 0});
    t.Frames(1);
    EXPECT_EQ(c->Host().Position().y, 0.0f);
    EXPECT_EQ(c->Host().Position().x, 2.0f);

    // Walking into a low ledge, the mover climbs onto its edge inside its move; every frame
    // still ends on the ground plane, against the ledge.
    Engine::SceneObject& ledge = t.runtime.CreateObject("Ledge");
    ledge.SetPosition({4, 0.1f, 0});
    ledge.AddComponent<Engine::BoxCollider>()->SetSize({1, 0.2f, 4});
    c->Host().SetPosition({2, 0, 0});
    input->MovingResultVector = {1, 0, 0};
    for (int frame = 0; frame < 60; ++frame) {
        t.Frames(1);
        ASSERT_EQ(c->Host().Position().y, 0.0f) << "frame " << frame;
    }
    EXPECT_GT(c->Host().Position().x, 3.0f) << "it walked up to the ledge";
}

TEST_F(MovementTest, WallsStopTheWalk) {
    Fighter* c = Walker();
    Engine::SceneObject& wall = t.runtime.CreateObject("Wall");
    wall.SetPosition({0, 1, 2});
    wall.AddComponent<Engine::BoxCollider>()->SetSize({6, 2, 0.5f});
    input->MovingResultVector = {0, 0, 1};
    t.Frames(60);
    // Capsule radius 0.45 against the wall's face at z = 1.75.
    EXPECT_LT(c->Host().Position().z, 1.75f - 0.4f);
    EXPECT_GT(c->Host().Position().z, 1.75f - 0.6f);
}

TEST_F(MovementTest, RotateIgnoresZeroAndNotANumberAndOtherwiseTurnsByTheFraction) {
    Fighter* c = Walker();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    c->Host().SetRotation(Engine::Quaternion::Euler(0, 30, 0));
    const Engine::Quaternion facing = c->Host().Rotation();
    const Engine::Vector3 ignored[] = {{0, 0, 0}, {nan, 0, 1}, {1, nan, 0}, {0, 0, nan}, {nan, nan, nan}, {inf, 0, 1}};
    for (const Engine::Vector3& d : ignored) {
        c->PlayerController->Rotate(d, 0.25f);
        EXPECT_EQ(c->Host().Rotation(), facing) << d.x << " " << d.y << " " << d.z;
    }
    c->Host().SetRotation(Engine::Quaternion::Identity());
    c->PlayerController->Rotate({1, 0, 0}, 0.25f);
    EXPECT_NEAR(Engine::Quaternion::Angle(Engine::Quaternion::Identity(), c->Host().Rotation()), 22.5f, 1e-3f);
    EXPECT_GT(c->Host().Forward().x, 0.0f);
}

TEST_F(MovementTest, AfterTheFrameTheCharacterTurnsTowardWhereItWalks) {
    Fighter* c = Walker();
    input->MovingResultVector = {1, 0, 0};
    t.Frames(1);
    // A quarter of the way from +z to +x in one frame.
    EXPECT_NEAR(Engine::Vector3::Angle(c->Host().Forward(), {0, 0, 1}), 22.5f, 0.01f);
    t.Frames(40);
    EXPECT_NEAR(Engine::Vector3::Angle(c->Host().Forward(), {1, 0, 0}), 0.0f, 0.05f);
    // Standing still keeps the facing.
    input->MovingResultVector = {};
    t.Frames(5);
    EXPECT_NEAR(Engine::Vector3::Angle(c->Host().Forward(), {1, 0, 0}), 0.0f, 0.05f);
}

TEST_F(MovementTest, ThePlayerWalksRelativeToTheViewOnlyOnceItHasACamera) {
    Fighter* c = SpawnCharacter("player", {});
    Testing::HandInput hand;
    c->IsPlayer = true;
    c->PlayerController->SetPlayerController(&hand);
    t.Frames(1);
    hand.move = {0, 0, 1};
    t.Frames(10);
    EXPECT_EQ(c->Host().Position(), Engine::Vector3::Zero()) << "no camera rig yet: no movement";
    EXPECT_EQ(c->PlayerController->SpeedFactor(), 0.0f);

    struct Case {
        float yaw;
        Engine::Vector3 push;
        Engine::Vector3 heading;
    } cases[] = {
        {0, {0, 0, 1}, {0, 0, 1}},                        // up: away from the camera
        {90, {0, 0, 1}, {1, 0, 0}},                       // the view turned to +x
        {90, {1, 0, 0}, {0, 0, -1}},                      // its right is -z
        {0, {1, 0, 1}, {0.70710678f, 0, 0.70710678f}},    // a diagonal stays diagonal under a steep view
        {180, {-1, 0, 0}, {1, 0, 0}},
    };
    for (const Case& k : cases) {
        MakePlayer(c, hand, k.yaw, 57);
        hand.move = k.push;
        t.Frames(2);
        const Engine::Vector3 before = c->Host().Position();
        t.Frames(1);
        const Engine::Vector3 moved = (c->Host().Position() - before).Normalized();
        EXPECT_NEAR(Engine::Vector3::Dot(moved, k.heading), 1.0f, 1e-4f) << "yaw " << k.yaw;
        EXPECT_NEAR(Engine::Vector3::Dot(c->PlayerController->RotationDirection(), {1, 0, 0}), 0.0f, 1e-6f);
    }
    // The rotation stick is turned the same way (and only stored).
    MakePlayer(c, hand, 90, 57);
    hand.rotation = {0, 0, 1};
    t.Frames(1);
    EXPECT_NEAR(c->PlayerController->RotationDirection().x, 1.0f, 1e-4f);
}

TEST_F(MovementTest, AnInputSourceThatIsDestroyedReadsAsNone) {
    Fighter* c = SpawnCharacter("player", {});
    Engine::SceneObject& sticks = t.runtime.CreateObject("Sticks");
    auto* controller = sticks.AddComponent<Character::JoystickPlayerController>();
    c->PlayerController->SetPlayerController(static_cast<Character::IPlayerController*>(controller));
    EXPECT_EQ(c->PlayerController->GetPlayerController(), controller);
    t.runtime.Destroy(sticks);
    t.Frames(1);
    EXPECT_EQ(c->PlayerController->GetPlayerController(), nullptr);
    t.Frames(2);  // and moving on without it is fine
}

}  // namespace
