// Knockback through the character's own mover.
#include <gtest/gtest.h>

#include "Character/ImpactReceiver.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsWorld.h"
#include "support/TestSupport.h"

namespace {

using Development::Character::ImpactReceiver;

class KnockbackTest : public ::testing::Test {
protected:
    KnockbackTest() {
        t.runtime.AddSystem<Engine::PhysicsWorld>(t.runtime);
        Engine::SceneObject& o = t.runtime.CreateObject("Pushed");
        o.SetPosition({0, 5, 0});  // in the air, nothing near
        o.AddComponent<Engine::CharacterController>();
        receiver = o.AddComponent<ImpactReceiver>();
        t.Frames(1);
    }
    Engine::Vector3 Position() const { return receiver->Host().Position(); }

    Testing::TestRuntime t;
    ImpactReceiver* receiver = nullptr;
};

TEST_F(KnockbackTest, ADownwardPushMovesUp) {
    receiver->AddImpact({0, -2, 0}, 3);  // mass 3: a push of length 1, turned upward
    EXPECT_FLOAT_EQ(receiver->impact.y, 1.0f);
    const Engine::Vector3 before = Position();
    t.Frames(1);
    EXPECT_GT(Position().y, before.y);
    EXPECT_NEAR(Position().y - before.y, 1.0f / 60.0f, 1e-3f);
}

TEST_F(KnockbackTest, APushDecaysAndStopsMovingOnceItIsWeak) {
    receiver->AddImpact({1, 0, 0}, 3);
    t.Frames(1);
    // Each frame keeps 1 - 5/60 of the push.
    EXPECT_NEAR(receiver->impact.x, 1.0f - 5.0f / 60.0f, 1e-5f);
    while (receiver->impact.Magnitude() > 0.2f) t.Frames(1);
    const Engine::Vector3 resting = Position();
    t.Frames(10);
    EXPECT_FLOAT_EQ(Position().x, resting.x);
    // Nineteen frames above 0.2: (1 - r^19) / (1 - r) / 60 with r = 11/12.
    EXPECT_NEAR(resting.x, 0.1618f, 1e-3f);
}

}  // namespace
