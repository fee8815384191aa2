// Bodies in flight: continuous detection, bounces, contacts, triggers and ignored pairs.
#include <functional>

#include "PhysicsFixture.h"
#include "engine/physics/PhysicsMaterial.h"

using namespace Engine;
using namespace PhysicsTesting;

namespace {

// Runs short simulations and checks where bodies end up and which callbacks their objects hear. A
// test places boxes, balls or movers in the fixture's world, attaches listeners before the steps
// they must hear, advances with Steps and compares the recorded "hit", "enter" and "exit" entries
// in order. A step is 1/50 s and balls fly without gravity unless a test turns it on, so expected
// positions are start plus velocity times steps / 50. The parameterised suites repeat one scenario
// over detection modes, launch speeds and ways of vanishing inside a trigger.
std::shared_ptr<PhysicsMaterial> BouncyMaterial() {
    return PhysicsMaterial::LoadFromFile(std::filesystem::path(THICKET_SOURCE_DATA_DIR) / "Resources" / "Materials" /
                                         "Bouncy.physicsMaterial");
}

// Fails on every trigger entry, to show that the exception ends up in the log and does not cut off
// other listeners.
class Thrower : public Component {
public:
    void OnTriggerEnter(Collider&) override { throw std::runtime_error("trigger handler failed"); }
};

// ---- Continuous detection ----

struct TunnelCase {
    CollisionDetectionMode mode;
    // Expected outcome: true if the ball ends up beyond the wall, false if the wall holds it.
    bool passes;
};

class FastBodyTest : public PhysicsTest, public ::testing::WithParamInterface<TunnelCase> {};

// A 0.1-radius projectile at 40 units/s covers 0.8 per 0.02 s step; a 0.5-thick wall plus the
// ball's diameter is 0.7 wide, so from this start the discrete positions straddle the wall.
TEST_P(FastBodyTest, ThinWallStopsAFastSphereOnlyWithContinuousDetection) {
    Box("wall", {5, 0, 0}, {0.5f, 4, 4});
    // The start is chosen with care: at 0.8 per step the centre goes from 4.6 to 5.4. The ball's
    // front is then at 4.7, short of the face at 4.75, and next its back is at 5.3, past the face
    // at 5.25, so no discrete position overlaps the wall.
    Rigidbody& ball = Ball("ball", {0.6f, 0, 0}, 0.1f, {40, 0, 0}, 0, GetParam().mode);
    // Enough for 16 units of free flight, so a ball that is not stopped ends far beyond the wall.
    Steps(20);
    const float x = ball.Host().Position().x;
    if (GetParam().passes) {
        EXPECT_GT(x, 5.25f);
    } else {
        EXPECT_LT(x, 4.75f);
        EXPECT_LT(ball.Velocity().x, 1.0f);  // no bounce with the default material
    }
}

// The Discrete case guards the set-up: if that ball were stopped as well, the three continuous
// cases would prove nothing.
INSTANTIATE_TEST_SUITE_P(Modes, FastBodyTest,
                         ::testing::Values(TunnelCase{CollisionDetectionMode::Discrete, true},
                                           TunnelCase{CollisionDetectionMode::Continuous, false},
                                           TunnelCase{CollisionDetectionMode::ContinuousDynamic, false},
                                           TunnelCase{CollisionDetectionMode::ContinuousSpeculative, false}));

// ---- Bounces ----

struct BounceCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must differ between cases.
    const char* name;
    Vector3 velocity;
    CollisionDetectionMode mode;
};

class BounceTest : public PhysicsTest, public ::testing::WithParamInterface<BounceCase> {};

TEST_P(BounceTest, BouncySphereLeavesTheWallWithTheMirroredVelocity) {
    // The near face is at x = 5.5, so the ball touches with its centre at 5.25. Both cases have
    // the same x to z ratio and strike at about z = 3.5, well within the wall's 20 units to either
    // side.
    BoxCollider& wall = Box("wall", {6, 0, 0}, {1, 6, 40});
    auto* wallEar = wall.Host().AddComponent<Listener>();
    Rigidbody& ball = Ball("ball", {0, 0, 0}, 0.25f, GetParam().velocity, 0, GetParam().mode);
    ball.GetComponent<SphereCollider>()->SetMaterial(BouncyMaterial());
    auto* ear = ball.Host().AddComponent<Listener>();
    // The slow ball needs 5.25 / 6 = 0.875 s, about 44 steps, to reach the wall. Much fewer steps
    // would end the test before its bounce.
    Steps(50);

    const Vector3 v0 = GetParam().velocity;
    const Vector3 v = ball.Velocity();
    // The tolerance grows with speed: 3% is about 0.22 for the slow ball and 1.08 for the
    // projectile.
    EXPECT_NEAR(v.x, -v0.x, 0.03f * v0.Magnitude());
    EXPECT_NEAR(v.z, v0.z, 0.03f * v0.Magnitude());
    EXPECT_NEAR(v.y, 0.0f, 0.01f);
    EXPECT_LT(ball.Host().Position().x, 5.25f);

    // Exactly one entry also means the bounce is not reported again on later steps. It is an
    // ASSERT because the next line indexes the list.
    ASSERT_EQ(ear->collisions.size(), 1u);
    const Collision& c = ear->collisions[0];
    EXPECT_EQ(c.collider, &wall);
    // The wall has a collider but no Rigidbody, so the ball's side of the report has none to name.
    EXPECT_EQ(c.rigidbody, nullptr);
    EXPECT_NEAR(c.normal.x, -1.0f, 1e-3f);  // from the wall toward the ball
    EXPECT_NEAR(c.point.x, 5.5f, 0.05f);    // on the wall's face
    // Must be the velocity of the approach. Taken after the bounce, x would already be negative.
    EXPECT_GT(c.relativeVelocity.x, 0.9f * v0.x);
    ASSERT_EQ(wallEar->collisions.size(), 1u);
    EXPECT_NEAR(wallEar->collisions[0].normal.x, 1.0f, 1e-3f);
    EXPECT_EQ(wallEar->collisions[0].rigidbody, &ball);
}

INSTANTIATE_TEST_SUITE_P(Speeds, BounceTest,
                         ::testing::Values(BounceCase{"Slow", {6, 0, 4}, CollisionDetectionMode::Discrete},
                                           BounceCase{"Projectile", {30, 0, 20}, CollisionDetectionMode::ContinuousDynamic}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, WithoutBouncinessASphereStopsAtTheWall) {
    Box("wall", {3, 0, 0}, {1, 4, 4});
    Rigidbody& ball = Ball("ball", {0, 0, 0}, 0.25f, {5, 0, 0});
    Steps(50);
    EXPECT_NEAR(ball.Velocity().x, 0.0f, 0.1f);
    // The near face at 2.5 less the radius of 0.25. Unhindered, the ball would have reached 5.
    EXPECT_NEAR(ball.Host().Position().x, 2.25f, 0.05f);
}

// ---- Contacts ----

TEST_F(PhysicsTest, FallingBallReportsOneCollisionToBothSidesWithPointAndNormal) {
    BoxCollider& ground = Box("ground", {0, -0.5f, 0}, {10, 1, 10});
    auto* groundEar = ground.Host().AddComponent<Listener>();
    Rigidbody& ball = Ball("ball", {1, 2, 0}, 0.5f, {});
    ball.SetUseGravity(true);
    auto* ear = ball.Host().AddComponent<Listener>();
    // Two seconds: the drop of 1.5 units takes roughly a quarter of that under earthly gravity,
    // and the rest lets the ball settle.
    Steps(100);

    // One entry although the ball goes on resting there: a lasting contact is reported when it
    // begins, not on every step.
    EXPECT_EQ(ear->heard, std::vector<std::string>{"hit ground"});
    EXPECT_EQ(groundEar->heard, std::vector<std::string>{"hit ball"});
    ASSERT_EQ(ear->collisions.size(), 1u);
    EXPECT_NEAR(ear->collisions[0].normal.y, 1.0f, 1e-3f);
    EXPECT_NEAR(ear->collisions[0].point.y, 0.0f, 0.05f);
    EXPECT_NEAR(ear->collisions[0].point.x, 1.0f, 0.05f);
    // Each side gets the velocity relative to the other: downward for the falling ball, upward for
    // the ground, which never moves.
    EXPECT_LT(ear->collisions[0].relativeVelocity.y, -4.0f);
    EXPECT_NEAR(groundEar->collisions[0].normal.y, -1.0f, 1e-3f);
    EXPECT_GT(groundEar->collisions[0].relativeVelocity.y, 4.0f);
    // At rest on the ground, written back to its object.
    EXPECT_NEAR(ball.Host().Position().y, 0.5f, 0.05f);
    EXPECT_NEAR(ball.Velocity().y, 0.0f, 0.05f);
}

TEST_F(PhysicsTest, VelocityChangeIgnoresMassAndImpulseDoesNot) {
    Rigidbody& light = Ball("light", {0, 0, 0}, 0.5f, {});
    Rigidbody& heavy = Ball("heavy", {0, 0, 10}, 0.5f, {});
    heavy.SetMass(4);
    Steps(1);
    // Velocities are read back below without a step in between, so a force in either mode has to
    // take effect at once.
    for (Rigidbody* b : {&light, &heavy}) b->AddForce({2, 0, 0}, ForceMode::VelocityChange);
    EXPECT_FLOAT_EQ(light.Velocity().x, 2.0f);
    EXPECT_FLOAT_EQ(heavy.Velocity().x, 2.0f);
    // An impulse is divided by mass: 4 / 4 adds 1 to the 2 it already had.
    heavy.AddForce({4, 0, 0}, ForceMode::Impulse);
    EXPECT_FLOAT_EQ(heavy.Velocity().x, 3.0f);
    Steps(50);  // one second
    EXPECT_NEAR(light.Host().Position().x, 2.0f, 0.05f);
    EXPECT_NEAR(heavy.Host().Position().x, 3.0f, 0.05f);
}

TEST_F(PhysicsTest, KinematicBodyFollowsItsObjectAndPushesDynamicBodies) {
    SceneObject& paddle = Box("paddle", {0, 0, 0}, {1, 2, 2}).Host();
    auto* body = paddle.AddComponent<Rigidbody>();
    body->SetIsKinematic(true);
    body->SetUseGravity(false);
    Rigidbody& ball = Ball("ball", {1.5f, 0, 0}, 0.5f, {});
    auto* ear = ball.Host().AddComponent<Listener>();
    for (int i = 0; i < 20; ++i) {
        // The paddle is driven by its object's transform alone, 0.1 per step, which amounts to 5
        // units/s.
        paddle.SetPosition({0.1f * static_cast<float>(i + 1), 0, 0});
        Steps(1);
    }
    EXPECT_EQ(paddle.Position().x, 2.0f);  // never moved by the world
    // The paddle's face ends at 2.5, so a ball of radius 0.5 that was pushed ahead has its centre
    // at about 3 or beyond. The limit leaves 0.1 for penetration.
    EXPECT_GT(ball.Host().Position().x, 2.9f);
    EXPECT_EQ(ear->heard, std::vector<std::string>{"hit paddle"});
}

TEST_F(PhysicsTest, KinematicFlagStopsAndRestartsTheSimulation) {
    Rigidbody& ball = Ball("ball", {0, 0, 0}, 0.5f, {});
    ball.SetIsKinematic(true);
    ball.SetVelocity({0, 0, 0});
    Steps(10);
    EXPECT_EQ(ball.Host().Position(), Vector3(0, 0, 0));
    // The way a projectile is launched: not kinematic, velocity zeroed, then an instant change.
    ball.SetIsKinematic(false);
    ball.SetVelocity({});
    ball.SetAngularVelocity({});
    ball.AddForce({0, 0, 10}, ForceMode::VelocityChange);
    // Half a second at 10 units/s gives the 5 units expected below.
    Steps(25);
    EXPECT_NEAR(ball.Host().Position().z, 5.0f, 0.05f);
    ball.SetIsKinematic(true);
    // Taken right after the switch and compared exactly: the body must stop at once and not coast
    // on with its old velocity.
    const Vector3 parked = ball.Host().Position();
    Steps(10);
    EXPECT_EQ(ball.Host().Position(), parked);
}

TEST_F(PhysicsTest, ColliderEnabledAgainTakesWhatChangedWhileItWasOff) {
    Box("wall", {4, 0, 10}, {1, 4, 4});
    Rigidbody& ball = Ball("ball", {0, 0, 0}, 0.25f, {});
    auto& sphere = *ball.GetComponent<SphereCollider>();
    auto* ear = ball.Host().AddComponent<Listener>();
    Steps(2);
    // This is the ball's only collider, so switching it off takes the body out of the world, which
    // the count and the ray below confirm.
    sphere.SetEnabled(false);
    Steps(2);
    EXPECT_EQ(world.BodyCount(), 1u);  // the wall
    EXPECT_FALSE(world.Raycast({-5, 0, 0}, {1, 0, 0}, 10));

    // Moved, grown, made kinematic and back, and given a velocity while it was off.
    ball.Host().SetPosition({0, 0, 10});
    sphere.SetRadius(1.0f);
    ball.SetIsKinematic(true);
    ball.SetIsKinematic(false);
    ball.SetVelocity({5, 0, 0});
    sphere.SetEnabled(true);
    // No step has run since the collider came back, so queries must already see the new place and
    // no longer the old one.
    EXPECT_FALSE(world.Raycast({-5, 0, 0}, {1, 0, 0}, 10));
    const auto hit = world.Raycast({-5, 0, 10}, {1, 0, 0}, 10);
    ASSERT_TRUE(hit);
    // The ray starts at -5 and meets a sphere of radius 1 around 0. The old radius would give
    // -0.25.
    EXPECT_NEAR(hit->point.x, -1.0f, 1e-3f);
    EXPECT_EQ(world.BodyCount(), 2u);
    Steps(50);
    // The wall's near face is at 3.5, less the new radius of 1.
    EXPECT_NEAR(ball.Host().Position().x, 2.5f, 0.05f);  // stopped by the wall at its new radius
    EXPECT_EQ(ear->heard, std::vector<std::string>{"hit wall"});
}

TEST_F(PhysicsTest, TeleportedDynamicBodyGoesOnFromItsNewPlace) {
    Rigidbody& ball = Ball("ball", {0, 0, 0}, 0.5f, {1, 0, 0});
    Steps(10);
    ball.Host().SetPosition({0, 0, 20});
    Steps(10);
    // Ten steps at 1 unit/s from the new x of 0. The velocity survives the move, while the 0.2
    // covered before it is dropped.
    EXPECT_NEAR(ball.Host().Position().x, 0.2f, 1e-3f);
    EXPECT_NEAR(ball.Host().Position().z, 20.0f, 1e-3f);
}

// ---- Triggers ----

TEST_F(PhysicsTest, SphereFlyingThroughATriggerEntersAndLeavesOnce) {
    BoxCollider& zone = Box("zone", {5, 0, 0}, {2, 2, 2});
    zone.SetIsTrigger(true);
    auto* zoneEar = zone.Host().AddComponent<Listener>();
    Rigidbody& ball = Ball("ball", {0, 0, 0}, 0.25f, {5, 0, 0});
    auto* ear = ball.Host().AddComponent<Listener>();
    Steps(34);  // the ball's front at 3.65: not in yet
    EXPECT_TRUE(zoneEar->heard.empty());
    // Step 45 puts the centre at 4.5, inside the zone, which spans 4 to 6.
    Steps(11);
    EXPECT_GT(ball.Host().Position().x, 4.4f);  // not stopped by the trigger
    EXPECT_EQ(zoneEar->heard, std::vector<std::string>{"enter ball"});
    // Step 90 puts the centre at 9, well past the zone, so there is room for a second enter or
    // exit to show up if one were sent.
    Steps(45);
    EXPECT_EQ(zoneEar->heard, (std::vector<std::string>{"enter ball", "exit ball"}));
    EXPECT_EQ(ear->heard, (std::vector<std::string>{"enter zone", "exit zone"}));
}

TEST_F(PhysicsTest, CharacterMoverAndMovingTriggerMeetButStaticCollidersDoNot) {
    BoxCollider& pickup = Box("pickup", {3, 1, 0}, {1, 1, 1});
    pickup.SetIsTrigger(true);
    auto* pickupEar = pickup.Host().AddComponent<Listener>();
    CharacterController& mover = Mover("hero", {0, 0, 0});
    mover.SetStepOffset(0);
    // Thirty moves of 0.2 carry the mover to x = 6, right through the pickup at 2.5 to 3.5.
    for (int i = 0; i < 30; ++i) {
        mover.Move({0.2f, 0, 0});
        Steps(1);
    }
    EXPECT_EQ(pickupEar->heard, (std::vector<std::string>{"enter hero", "exit hero"}));

    // A trigger moved by its transform over a static box reports nothing.
    Box("crate", {0, 1, 10}, {1, 1, 1});
    for (int i = 0; i < 10; ++i) {
        // Goes from z = 8 to 11.6, so the pickup passes right over the crate at 9.5 to 10.5.
        pickup.Host().SetPosition({0, 1, 8.0f + 0.4f * static_cast<float>(i)});
        Steps(1);
    }
    // Still only the mover's two entries from before.
    EXPECT_EQ(pickupEar->heard.size(), 2u);
}

struct LeaveCase {
    const char* name;
    // Removes the ball while it is inside the zone. It is given the runtime as well, since
    // destruction goes through that.
    std::function<void(Runtime&, SceneObject& ball)> leave;
};

class LeaveTest : public PhysicsTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeaveTest, ColliderThatStopsExistingInsideATriggerLeavesItOnce) {
    BoxCollider& zone = Box("zone", {0, 0, 0}, {4, 4, 4});
    zone.SetIsTrigger(true);
    auto* zoneEar = zone.Host().AddComponent<Listener>();
    Rigidbody& ball = Ball("ball", {0, 0, 0}, 0.25f, {});
    Steps(3);
    ASSERT_EQ(zoneEar->heard, std::vector<std::string>{"enter ball"});

    GetParam().leave(runtime, ball.Host());
    runtime.Frame(0);  // no step: a destroyed collider leaves as it is torn down
    // Ordinary steps afterwards give a second exit the chance to appear; the list must still hold
    // just one.
    Steps(5);
    EXPECT_EQ(zoneEar->heard, (std::vector<std::string>{"enter ball", "exit ball"}));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, LeaveTest,
    ::testing::Values(LeaveCase{"Deactivated", [](Runtime&, SceneObject& b) { b.SetActive(false); }},
                      LeaveCase{"ColliderDisabled",
                                [](Runtime&, SceneObject& b) { b.GetComponent<Collider>()->SetEnabled(false); }},
                      LeaveCase{"Destroyed", [](Runtime& r, SceneObject& b) { r.Destroy(b); }},
                      LeaveCase{"ColliderDestroyed",
                                [](Runtime& r, SceneObject& b) { r.Destroy(*b.GetComponent<Collider>()); }},
                      LeaveCase{"DeactivatedThenDestroyed",
                                [](Runtime& r, SceneObject& b) {
                                    // Deactivating already ends the overlap, so the destruction
                                    // that follows must not report the exit again.
                                    b.SetActive(false);
                                    r.Destroy(b);
                                }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, DeactivatedObjectHearsItsOwnLeaveAndEntersAgainWhenBack) {
    BoxCollider& zone = Box("zone", {0, 0, 0}, {4, 4, 4});
    zone.SetIsTrigger(true);
    Rigidbody& ball = Ball("ball", {0, 0, 0}, 0.25f, {});
    auto* ear = ball.Host().AddComponent<Listener>();
    Steps(2);
    // The ball's own listener must hear this exit although its object is inactive by then.
    ball.Host().SetActive(false);
    Steps(2);
    // The ball never moved, so the second enter comes from its return alone.
    ball.Host().SetActive(true);
    Steps(2);
    EXPECT_EQ(ear->heard, (std::vector<std::string>{"enter zone", "exit zone", "enter zone"}));
}

TEST_F(PhysicsTest, DestroyedTriggerIsLeftByWhatWasInside) {
    BoxCollider& zone = Box("zone", {0, 0, 0}, {4, 4, 4});
    zone.SetIsTrigger(true);
    Rigidbody& ball = Ball("ball", {0, 0, 0}, 0.25f, {});
    auto* ear = ball.Host().AddComponent<Listener>();
    Steps(2);
    // The ball stays where it is and the zone vanishes, yet the ball still has to hear an exit
    // that carries the zone's name.
    runtime.Destroy(zone.Host());
    Steps(3);
    EXPECT_EQ(ear->heard, (std::vector<std::string>{"enter zone", "exit zone"}));
}

TEST_F(PhysicsTest, TriggerHandlerThatThrowsIsLoggedAndTheOthersStillHear) {
    Testing::LogCapture log;
    BoxCollider& zone = Box("zone", {0, 0, 0}, {4, 4, 4});
    zone.SetIsTrigger(true);
    // Sits ahead of the listener on the same object: a delivery in that order that stopped at the
    // exception would leave the listener silent.
    zone.Host().AddComponent<Thrower>();
    auto* zoneEar = zone.Host().AddComponent<Listener>();
    Ball("ball", {0, 0, 0}, 0.25f, {});
    Steps(2);
    EXPECT_TRUE(log.Contains("trigger handler failed"));
    EXPECT_EQ(zoneEar->heard, std::vector<std::string>{"enter ball"});
}

TEST_F(PhysicsTest, TriggerSwitchedOnUnderAStandingBodyIsEntered) {
    // A pickup makes its own collider a trigger at its first frame.
    BoxCollider& pad = Box("pad", {0, 0, 0}, {4, 4, 4});
    auto* padEar = pad.Host().AddComponent<Listener>();
    Ball("ball", {0, 0, 0}, 0.25f, {});
    // For this step the pad is still solid with the ball inside it, so a "hit" may be recorded
    // first. That is why only the last entry is checked below.
    Steps(1);
    pad.SetIsTrigger(true);
    Steps(2);
    // Must stop the test here, as back() on an empty vector is undefined.
    ASSERT_FALSE(padEar->heard.empty());
    EXPECT_EQ(padEar->heard.back(), "enter ball");
}

// ---- Ignored pairs and layers ----

TEST_F(PhysicsTest, IgnoredPairPassesThroughAndMeetsAgainWhenUnignored) {
    BoxCollider& wall = Box("wall", {3, 0, 0}, {1, 4, 4});
    Rigidbody& ball = Ball("ball", {0, 0, 0}, 0.25f, {5, 0, 0});
    auto& ballCollider = *ball.GetComponent<Collider>();
    world.IgnoreCollision(ballCollider, wall);
    // Asked with the arguments swapped: the pair has no order.
    EXPECT_TRUE(world.GetIgnoreCollision(wall, ballCollider));
    Steps(50);
    EXPECT_GT(ball.Host().Position().x, 4.0f);  // went through

    world.IgnoreCollision(ballCollider, wall, false);
    EXPECT_FALSE(world.GetIgnoreCollision(wall, ballCollider));
    // The ball is at about x = 5 by now, so it comes back at the wall from the other side and
    // rests at 3.5 + 0.25.
    ball.SetVelocity({-5, 0, 0});
    Steps(50);
    EXPECT_NEAR(ball.Host().Position().x, 3.75f, 0.05f);  // stopped by the wall's far face
}

TEST_F(PhysicsTest, PairUnignoredWhileOverlappingMeetsAgainWithoutMoving) {
    BoxCollider& zone = Box("zone", {0, 0, 0}, {4, 4, 4});
    zone.SetIsTrigger(true);
    Rigidbody& ball = Ball("ball", {0, 0, 0}, 0.25f, {});
    auto& ballCollider = *ball.GetComponent<Collider>();
    auto* ear = ball.Host().AddComponent<Listener>();
    Steps(2);
    // Ignoring a pair that overlaps counts as leaving, hence the exit in the expected list.
    world.IgnoreCollision(ballCollider, zone);
    Steps(2);
    // Nothing moves here, so the new enter has to come from lifting the rule and not from motion.
    world.IgnoreCollision(ballCollider, zone, false);
    Steps(2);
    EXPECT_EQ(ear->heard, (std::vector<std::string>{"enter zone", "exit zone", "enter zone"}));
}

TEST_F(PhysicsTest, IgnoringAPairInContactDropsTheContact) {
    Box("ground", {0, -0.5f, 0}, {10, 1, 10});
    Rigidbody& ball = Ball("ball", {0, 0.5f, 0}, 0.5f, {});
    ball.SetUseGravity(true);
    Steps(10);
    ASSERT_NEAR(ball.Host().Position().y, 0.5f, 0.05f);
    world.IgnoreCollision(*ball.GetComponent<Collider>(), *runtime.Find("ground")->GetComponent<Collider>());
    // Half a second of free fall covers about 1.2 units at 9.81, taking the centre from 0.5 to
    // about -0.7.
    Steps(25);
    EXPECT_LT(ball.Host().Position().y, -0.5f);  // falls through the ground
}

TEST_F(PhysicsTest, LayerMatrixFromTheProjectSettings) {
    world.LoadCollisionMatrix(std::filesystem::path(THICKET_SOURCE_DATA_DIR) / "ProjectSettings" / "Layers.json");
    const Layers& layers = runtime.GetLayers();
    const int def = layers.NameToLayer("Default"), player = layers.NameToLayer("Player");
    const int projectile = layers.NameToLayer("Projectile"), playerOnly = layers.NameToLayer("PlayerOnly");
    // A layer the project does not define must end the test here, before its index is used in the
    // matrix.
    ASSERT_GE(playerOnly, 0);
    EXPECT_FALSE(world.GetIgnoreLayerCollision(playerOnly, player));
    EXPECT_TRUE(world.GetIgnoreLayerCollision(playerOnly, def));
    // The same pair the other way round: the matrix must be symmetric.
    EXPECT_TRUE(world.GetIgnoreLayerCollision(def, playerOnly));
    EXPECT_TRUE(world.GetIgnoreLayerCollision(playerOnly, projectile));
    EXPECT_TRUE(world.GetIgnoreLayerCollision(playerOnly, playerOnly));
    EXPECT_TRUE(world.GetIgnoreLayerCollision(projectile, projectile));
    EXPECT_FALSE(world.GetIgnoreLayerCollision(projectile, def));
    EXPECT_FALSE(world.GetIgnoreLayerCollision(projectile, player));

    // A through-walls projectile crosses the wall and stops at the character behind it.
    Box("wall", {3, 1, 0}, {1, 4, 4});
    CharacterController& hero = Mover("hero", {6, 0, 0}, player);
    // At 20 units/s it could cover 16 units in the 40 steps. The wall would hold it near x = 2.4,
    // so hearing the hero at 6 proves that it crossed.
    Rigidbody& shot = Ball("shot", {0, 1, 0}, 0.1f, {20, 0, 0}, playerOnly, CollisionDetectionMode::ContinuousDynamic);
    auto* ear = shot.Host().AddComponent<Listener>();
    // Two ordinary projectiles pass through each other but not through the wall.
    Rigidbody& p1 = Ball("p1", {0, 1, 10}, 0.25f, {5, 0, 0}, projectile);
    // The two meet at x = 1 after 0.2 s. Passing freely, this one ends near 2 - 5 * 0.8 = -2.
    Rigidbody& p2 = Ball("p2", {2, 1, 10}, 0.25f, {-5, 0, 0}, projectile);
    Box("wall2", {4, 1, 10}, {1, 4, 4});
    Steps(40);
    EXPECT_EQ(ear->heard, std::vector<std::string>{"hit hero"});
    EXPECT_LT(shot.Host().Position().x, hero.Host().Position().x);
    EXPECT_LT(p2.Host().Position().x, -1.0f);
    // The face of wall2 at 3.5 less the radius, reached after 0.65 s of the 0.8 s run.
    EXPECT_NEAR(p1.Host().Position().x, 3.25f, 0.05f);
}

TEST_F(PhysicsTest, IgnoringALayerPairAtRunTime) {
    const int a = 20, b = 21;
    Box("wall", {3, 0, 0}, {1, 4, 4}, a);
    Rigidbody& ball = Ball("ball", {0, 0, 0}, 0.25f, {5, 0, 0}, b);
    // Set after both objects were created, so the rule must hold for colliders that already exist.
    world.IgnoreLayerCollision(a, b);
    EXPECT_TRUE(world.GetIgnoreLayerCollision(b, a));
    Steps(50);
    EXPECT_GT(ball.Host().Position().x, 4.0f);
    // Moving the ball to a layer that meets the wall makes it collide again.
    ball.Host().SetLayer(0);
    ball.SetVelocity({-5, 0, 0});
    Steps(50);
    EXPECT_NEAR(ball.Host().Position().x, 3.75f, 0.05f);
}

TEST_F(PhysicsTest, CollidersKeepTheirStateWithoutAWorldAndJoinWhenOneIsAdded) {
    // A runtime of its own, because the fixture's already has a physics world.
    Testing::TestRuntime other;
    Runtime& r = other.runtime;
    SceneObject& o = r.CreateObject("ball");
    o.AddComponent<SphereCollider>();
    auto* body = o.AddComponent<Rigidbody>();
    body->SetUseGravity(false);
    body->SetVelocity({1, 0, 0});
    // Nothing simulates during these frames, so the object stays put while the body keeps the
    // velocity it was given.
    r.RunFrames(10, Step);
    EXPECT_EQ(o.Position(), Vector3::Zero());
    EXPECT_EQ(body->Velocity(), Vector3(1, 0, 0));
    // The collider and body are older than this world, which has to pick them up along with the
    // stored velocity.
    PhysicsWorld& w = r.AddSystem<PhysicsWorld>(r);
    r.RunFrames(50, Step);
    EXPECT_EQ(w.BodyCount(), 1u);
    // Fifty frames at 1 unit/s. The ten frames before the world existed must add nothing.
    EXPECT_NEAR(o.Position().x, 1.0f, 1e-3f);
}

}  // namespace
