// The capsule character mover: collide and slide, steps, what it touches, velocity.
#include <algorithm>
#include <string>

#include "PhysicsFixture.h"
#include "engine/physics/ControllerColliderHit.h"
#include "engine/physics/IControllerColliderHitHandler.h"

using namespace Engine;
using namespace PhysicsTesting;

namespace {

class HitLog : public Component, public IControllerColliderHitHandler {
public:
    std::vector<ControllerColliderHit> hits;
    std::vector<std::string> names;
    void OnControllerColliderHit(const ControllerColliderHit& hit) override {
        hits.push_back(hit);
        names.push_back(hit.sceneObject->Name());
    }
};

class MoverTest : public PhysicsTest {
protected:
    void SetUp() override { Box("ground", {0, -0.5f, 0}, {40, 1, 40}); }
    // Moves once per frame of 1/50 s.
    CollisionFlags Walk(CharacterController& mover, Vector3 perFrame, int frames) {
        CollisionFlags flags = CollisionFlags::None;
        for (int i = 0; i < frames; ++i) {
            flags = mover.Move(perFrame);
            Steps(1);
        }
        return flags;
    }
};

TEST_F(MoverTest, SlidesAlongAWallAndStopsInTheCorner) {
    Box("wallEast", {3, 1.5f, 0}, {1, 3, 20});   // face at x = 2.5
    Box("wallNorth", {0, 1.5f, 5}, {20, 3, 1});  // face at z = 4.5
    CharacterController& mover = Mover("hero", {0, 0, 0});
    const float skin = mover.SkinWidth();

    // Diagonally toward the east wall: blocked in x, sliding on in z.
    Walk(mover, {0.1f, -0.01f, 0.1f}, 25);
    Vector3 p = mover.Host().Position();
    EXPECT_NEAR(p.x, 2.0f - skin, 0.01f);
    EXPECT_GT(p.z, 2.45f);  // kept the whole forward part of every step but the first hits
    EXPECT_TRUE(HasFlag(mover.LastCollisionFlags(), CollisionFlags::Sides));
    EXPECT_TRUE(mover.IsGrounded());
    EXPECT_NEAR(mover.Velocity().z, 0.1f / Step, 0.05f);
    EXPECT_NEAR(mover.Velocity().x, 0.0f, 0.05f);

    // On into the corner, where nothing is left to slide along.
    Walk(mover, {0.1f, -0.01f, 0.1f}, 40);
    p = mover.Host().Position();
    EXPECT_NEAR(p.x, 2.0f - skin, 0.01f);
    EXPECT_NEAR(p.z, 4.0f - skin, 0.01f);
    EXPECT_NEAR(p.y, skin, 0.01f);
    EXPECT_NEAR(mover.Velocity().Magnitude(), 0.0f, 0.05f);
}

TEST_F(MoverTest, ReportsEachTouchedColliderOncePerMove) {
    Box("wall", {3, 1.5f, 0}, {1, 3, 20});
    CharacterController& mover = Mover("hero", {1.9f, 0, 0});
    auto* log = mover.Host().AddComponent<HitLog>();
    mover.SetStepOffset(0);
    mover.Move({0.5f, 0, 0.2f});
    ASSERT_EQ(log->names, std::vector<std::string>{"wall"});
    const ControllerColliderHit& hit = log->hits[0];
    EXPECT_EQ(hit.controller, &mover);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-3f);
    EXPECT_NEAR(hit.point.x, 2.5f, 1e-2f);
    EXPECT_NEAR(hit.moveDirection.Magnitude(), 1.0f, 1e-4f);
    EXPECT_GT(hit.moveLength, 0.0f);
    // Pressing on: the wall is touched again by every move toward it.
    mover.Move({0.1f, 0, 0});
    mover.Move({0.1f, 0, 0});
    EXPECT_EQ(log->names.size(), 3u);
    // A push down meets the ground too.
    mover.Move({0.1f, -0.1f, 0});
    EXPECT_EQ(log->names.back(), "ground");
}

// The mover remembers which of its object's components hear hits; that memory must follow
// components added, and destroyed, between moves and by a handler during a delivery.
class AddsALog : public Component, public IControllerColliderHitHandler {
public:
    HitLog* added = nullptr;
    void OnControllerColliderHit(const ControllerColliderHit&) override {
        if (!added) added = Host().AddComponent<HitLog>();
    }
};

TEST_F(MoverTest, HitHandlersAddedOrDestroyedBetweenMovesAreFollowed) {
    Box("wall", {3, 1.5f, 0}, {1, 3, 20});
    CharacterController& mover = Mover("hero", {1.9f, 0, 0});
    mover.SetStepOffset(0);
    mover.Move({0.5f, 0, 0});  // heard by no one: no handler yet
    auto* first = mover.Host().AddComponent<HitLog>();
    mover.Move({0.1f, 0, 0});
    EXPECT_EQ(first->names, std::vector<std::string>{"wall"});
    auto* second = mover.Host().AddComponent<HitLog>();
    mover.Move({0.1f, 0, 0});
    EXPECT_EQ(first->names.size(), 2u);
    EXPECT_EQ(second->names, std::vector<std::string>{"wall"});
    runtime.Destroy(*first);
    Steps(1);
    mover.Move({0.1f, 0, 0});
    EXPECT_EQ(second->names.size(), 2u);
    runtime.Destroy(*second);
    Steps(1);
    // Added by a handler during the delivery: heard in that same delivery, as it comes after.
    auto* adder = mover.Host().AddComponent<AddsALog>();
    mover.Move({0.1f, 0, 0});
    ASSERT_NE(adder->added, nullptr);
    EXPECT_EQ(adder->added->names, std::vector<std::string>{"wall"});
    mover.Move({0.1f, 0, 0});
    EXPECT_EQ(adder->added->names.size(), 2u);
}

TEST_F(MoverTest, ClimbsLedgesUpToItsStepOffsetOnly) {
    Box("curb", {3, 0.1f, 0}, {2, 0.2f, 4});   // top at 0.2
    Box("crate", {3, 0.5f, 6}, {2, 1.0f, 4});  // top at 1.0
    CharacterController& low = Mover("low", {0, 0, 0});
    CharacterController& high = Mover("high", {0, 0, 6});
    Walk(low, {0.1f, -0.05f, 0}, 30);
    Walk(high, {0.1f, -0.05f, 0}, 30);
    EXPECT_GT(low.Host().Position().x, 2.5f);
    EXPECT_NEAR(low.Host().Position().y, 0.2f + low.SkinWidth(), 0.02f);
    EXPECT_NEAR(high.Host().Position().x, 1.5f - high.SkinWidth(), 0.01f);
    EXPECT_NEAR(high.Host().Position().y, high.SkinWidth(), 0.02f);
}

TEST_F(MoverTest, DynamicBodiesAndOtherMoversBlockIt) {
    Rigidbody& crate = Ball("crate", {3, 1, 0}, 0.5f, {});
    crate.SetIsKinematic(false);
    CharacterController& mover = Mover("hero", {0, 0, 0});
    CharacterController& other = Mover("other", {2.0f - 0.03f, 0, 3});
    auto* log = mover.Host().AddComponent<HitLog>();
    Walk(mover, {0.1f, 0, 0}, 30);
    EXPECT_NEAR(mover.Host().Position().x, 2.0f - mover.SkinWidth(), 0.02f);
    EXPECT_NE(std::find(log->names.begin(), log->names.end(), "crate"), log->names.end());
    EXPECT_NEAR(crate.Host().Position().x, 3.0f, 1e-4f);  // the mover does not push
    Walk(mover, {0, 0, 0.1f}, 30);
    EXPECT_NEAR(Vector3::Distance(mover.Host().Position(), other.Host().Position()), 1.0f + mover.SkinWidth(), 0.05f);
    EXPECT_NE(std::find(log->names.begin(), log->names.end(), "other"), log->names.end());
}

TEST_F(MoverTest, IgnoredPairsAndLayerMatrixLetItThrough) {
    BoxCollider& wall = Box("wall", {3, 1.5f, 0}, {1, 3, 4});
    BoxCollider& fence = Box("fence", {3, 1.5f, 6}, {1, 3, 4}, 22);
    CharacterController& a = Mover("a", {0, 0, 0});
    CharacterController& b = Mover("b", {0, 0, 6}, 23);
    world.IgnoreCollision(a, wall);
    world.IgnoreLayerCollision(22, 23);
    Walk(a, {0.2f, 0, 0}, 30);
    Walk(b, {0.2f, 0, 0}, 30);
    EXPECT_GT(a.Host().Position().x, 5.0f);
    EXPECT_GT(b.Host().Position().x, 5.0f);
    (void)fence;
}

TEST_F(MoverTest, PushedOutOfAColliderThatMovedIntoIt) {
    CharacterController& mover = Mover("hero", {0, 0, 0});
    Steps(1);
    Box("door", {0.6f, 1, 0}, {1, 2, 2});  // overlaps the capsule by 0.4
    mover.Move({0, 0, 0.01f});
    EXPECT_LT(mover.Host().Position().x, 0.6f - 0.5f - 0.5f + 0.01f);
}

TEST_F(MoverTest, DisabledMoverStaysAndFreeMoverWithoutWorldMoves) {
    CharacterController& mover = Mover("hero", {0, 0, 0});
    mover.SetEnabled(false);
    EXPECT_EQ(mover.Move({1, 0, 0}), CollisionFlags::None);
    EXPECT_EQ(mover.Host().Position(), Vector3::Zero());

    Testing::TestRuntime bare;
    auto* free = bare.runtime.CreateObject("free").AddComponent<CharacterController>();
    bare.runtime.Frame(0.5f);
    free->Move({1, 0, 0});
    EXPECT_EQ(free->Host().Position(), Vector3(1, 0, 0));
    EXPECT_EQ(free->Velocity(), Vector3(2, 0, 0));
}

TEST_F(MoverTest, DynamicBodyBouncesOffAMover) {
    CharacterController& mover = Mover("hero", {4, 0, 0});
    auto* ear = mover.Host().AddComponent<Listener>();
    Rigidbody& ball = Ball("ball", {0, 1, 0}, 0.2f, {8, 0, 0});
    ball.GetComponent<Collider>()->SetMaterial(PhysicsMaterial::LoadFromFile(
        std::filesystem::path(THICKET_SOURCE_DATA_DIR) / "Resources" / "Materials" / "Bouncy.physicsMaterial"));
    Steps(40);
    EXPECT_LT(ball.Velocity().x, -7.0f);
    EXPECT_EQ(ear->heard, std::vector<std::string>{"hit ball"});
    EXPECT_EQ(mover.Host().Position(), Vector3(4, 0, 0));
}

// Whatever the length of its moves, right after each one a ray finds the mover where it is and
// no longer where it was, and a trigger on its way is entered and left as the capsule comes to
// overlap it and leaves it.
struct WalkCase {
    const char* what;
    float perFrame;  // along +x, metres
    int frames;
};

void PrintTo(const WalkCase& c, std::ostream* out) { *out << c.what; }

class MoverQueryTest : public MoverTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(MoverQueryTest, QueriesAndTriggersFindItWhereEachMoveLeftIt) {
    const WalkCase& c = GetParam();
    BoxCollider& zone = Box("zone", {4, 1, 0}, {1, 2, 1});
    zone.SetIsTrigger(true);
    CharacterController& mover = Mover("hero", {0, 0, 0});
    auto* ear = mover.Host().AddComponent<Listener>();
    Steps(1);
    const Vector3 down(0, -1, 0);
    auto heroAt = [&](float x) {
        const auto hit = world.Raycast({x, 5, 0}, down, 10, PhysicsWorld::AllLayers, QueryTriggerInteraction::Ignore);
        return hit && hit->collider == &mover;
    };
    int entered = 0, left = 0;
    for (int i = 0; i < c.frames; ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        const float before = mover.Host().Position().x;
        mover.Move({c.perFrame, 0, 0});
        const float x = mover.Host().Position().x;
        ASSERT_NEAR(x, before + c.perFrame, 1e-4f);  // nothing stops it
        EXPECT_TRUE(heroAt(x));
        EXPECT_TRUE(heroAt(x + 0.4f));
        if (c.perFrame > 1.2f) {
            EXPECT_FALSE(heroAt(before));
        }
        std::vector<Collider*> found;
        world.OverlapSphere({x, 1, 0.8f}, 0.4f, found, PhysicsWorld::AllLayers, QueryTriggerInteraction::Ignore);
        EXPECT_NE(std::find(found.begin(), found.end(), &mover), found.end());
        ear->heard.clear();
        Steps(1);
        for (const std::string& h : ear->heard) {
            if (h == "enter zone") ++entered;
            if (h == "exit zone") ++left;
        }
        // The capsule spans x +- 0.5, the zone 3.5 .. 4.5. Bullet counts a trigger as touched
        // from within its contact threshold of a few centimetres, and as left once the two
        // broadphase boxes (grown by their margins) part, some 15 cm on.
        const float gap = std::max(3.5f - (x + 0.5f), (x - 0.5f) - 4.5f);
        if (gap > 0.2f || (gap > 0.05f && x < 4)) {
            EXPECT_EQ(entered, left);
        }
        if (gap < -0.05f) {
            EXPECT_EQ(entered, 1);
            EXPECT_EQ(left, 0);
        }
    }
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(left, 1);
}

INSTANTIATE_TEST_SUITE_P(Walks, MoverQueryTest,
                         ::testing::Values(WalkCase{"creeping", 0.01f, 1000}, WalkCase{"walking", 0.1f, 100},
                                           WalkCase{"running", 0.45f, 22},
                                           WalkCase{"leaping", 1.3f, 8}),
                         [](const ::testing::TestParamInfo<WalkCase>& info) {
                             std::string name = info.param.what;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

}  // namespace
