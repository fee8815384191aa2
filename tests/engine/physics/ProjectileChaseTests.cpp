// A fast small body flying at a character mover hits it in the step its path reaches the capsule,
// whether the character stands, walks away, strafes or comes closer.
#include <cmath>
#include <string>

#include "PhysicsFixture.h"

using namespace Engine;
using namespace PhysicsTesting;

namespace {

// Keeps its body's velocity every physics step, as a projectile does.
class KeepsVelocity : public Component {
public:
    Vector3 velocity;
    void FixedUpdate() override {
        if (auto* body = Host().GetComponent<Rigidbody>()) body->SetVelocity(velocity);
    }
};

// Walks its mover at a constant velocity every frame, as a character's movement does.
class Walks : public Component {
public:
    Vector3 velocity;
    void Update() override {
        if (auto* mover = Host().GetComponent<CharacterController>())
            mover->Move(velocity * GetRuntime().GetTime().DeltaTime());
    }
};

struct ChaseCase {
    float projectileSpeed;  // units per second, along +x
    float projectileRadius;
    Vector3 targetVelocity;  // units per second
    const char* what;
};

std::string Describe(const ChaseCase& c) {
    return std::string(c.what) + " at projectile speed " + std::to_string(c.projectileSpeed) + ", radius " +
           std::to_string(c.projectileRadius);
}

void PrintTo(const ChaseCase& c, std::ostream* out) { *out << Describe(c); }

class ProjectileChaseTest : public PhysicsTest, public ::testing::WithParamInterface<ChaseCase> {};

TEST_P(ProjectileChaseTest, AProjectileThatReachesTheCapsuleHitsItInThatStep) {
    const ChaseCase& c = GetParam();
    const float closing = c.projectileSpeed - c.targetVelocity.x;
    const float gap = 6.0f - 0.5f - c.projectileRadius;
    // A strafing target starts off the line and is across it when the shot arrives.
    const float arrival = gap / closing;
    CharacterController& target = Mover("target", {6, 0, -c.targetVelocity.z * arrival});
    target.Host().AddComponent<Walks>()->velocity = c.targetVelocity;
    auto* targetEar = target.Host().AddComponent<Listener>();
    Rigidbody& shot = Ball("shot", {0, 1, 0}, c.projectileRadius, {c.projectileSpeed, 0, 0}, 0,
                           CollisionDetectionMode::ContinuousDynamic);
    shot.Host().AddComponent<KeepsVelocity>()->velocity = {c.projectileSpeed, 0, 0};
    auto* shotEar = shot.Host().AddComponent<Listener>();

    // Frames of one step each until the shot reports a hit, for at most two seconds.
    int steps = 0;
    while (shotEar->heard.empty() && steps < 100) {
        Steps(1);
        ++steps;
    }
    ASSERT_EQ(shotEar->heard, std::vector<std::string>{"hit target"}) << Describe(c);
    EXPECT_EQ(targetEar->heard, std::vector<std::string>{"hit shot"}) << Describe(c);
    // The hit came in the step the path reached the capsule (a step later at most, for the
    // capsule's move after the step), not after a chase along its back.
    const int reached = static_cast<int>(std::ceil(gap / (closing * Step)));
    EXPECT_LE(steps, reached + 1) << Describe(c);
    // Where the shot touched: on the capsule's side facing it.
    ASSERT_EQ(shotEar->collisions.size(), 1u);
    EXPECT_LT(shotEar->collisions[0].point.x, target.Host().Position().x) << Describe(c);
}

// The weapons' projectiles fly at 14 to 30 units per second (radius 0.09 to 0.26); characters
// walk at 5.5, at most about 9 with every speed perk.
INSTANTIATE_TEST_SUITE_P(
    SpeedsAndTargets, ProjectileChaseTest,
    ::testing::Values(ChaseCase{16, 0.26f, {0, 0, 0}, "standing"}, ChaseCase{30, 0.12f, {0, 0, 0}, "standing"},
                      ChaseCase{14, 0.09f, {5.5f, 0, 0}, "walking away"}, ChaseCase{16, 0.26f, {5.5f, 0, 0}, "walking away"},
                      ChaseCase{18, 0.13f, {5.5f, 0, 0}, "walking away"}, ChaseCase{20, 0.09f, {5.5f, 0, 0}, "walking away"},
                      ChaseCase{22, 0.14f, {5.5f, 0, 0}, "walking away"}, ChaseCase{30, 0.12f, {5.5f, 0, 0}, "walking away"},
                      ChaseCase{16, 0.26f, {9, 0, 0}, "running away"}, ChaseCase{30, 0.12f, {9, 0, 0}, "running away"},
                      ChaseCase{22, 0.14f, {9, 0, 0}, "running away"}, ChaseCase{20, 0.09f, {0, 0, 5.5f}, "strafing"},
                      ChaseCase{30, 0.12f, {0, 0, 9}, "strafing"}, ChaseCase{16, 0.26f, {-5.5f, 0, 0}, "approaching"},
                      ChaseCase{30, 0.12f, {-9, 0, 0}, "approaching"}, ChaseCase{100, 0.09f, {5.5f, 0, 0}, "walking away"}));

}  // namespace
