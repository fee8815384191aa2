// Ray casts and overlap queries.
#include "PhysicsFixture.h"

using namespace Engine;
using namespace PhysicsTesting;

namespace {

// Fixture whose three boxes lie on one line, so that leaving out the trigger and then the player
// layer moves the closest hit one box further each time.
class QueryTest : public PhysicsTest {
protected:
    // Along +x from the origin: a trigger at 2, a box on the "Player" layer at 4, a plain box at 6.
    void SetUp() override {
        // Looked up before the boxes are made, because the character's box is placed on this
        // layer.
        player = runtime.GetLayers().NameToLayer("Player");
        Box("zone", {2, 0, 0}, {1, 1, 1}).SetIsTrigger(true);
        Box("character", {4, 0, 0}, {1, 1, 1}, player);
        Box("wall", {6, 0, 0}, {1, 1, 1});
    }
    // Holds a usable layer only after SetUp; shifting a mask bit by -1 would be undefined.
    int player = -1;
};

struct RayCase {
    const char* name;
    bool maskPlayer;
    QueryTriggerInteraction triggers;
    const char* expected;  // object hit, or "" for none
    // Measured to the near face, half a unit before the box's centre: 4 - 0.5 = 3.5 for the
    // character.
    float distance;
};

// The fixture already derives from a gtest class, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class RayTest : public QueryTest, public ::testing::WithParamInterface<RayCase> {};

TEST_P(RayTest, ClosestHitHonoursTheMaskAndTheTriggerRule) {
    const RayCase& c = GetParam();
    // A set bit means the layer can be hit, so the mask of the two layers is inverted to leave
    // them out.
    const uint32_t mask = c.maskPlayer ? ~runtime.GetLayers().GetMask({"Player", "Projectile"}) : PhysicsWorld::AllLayers;
    const auto hit = world.Raycast({0, 0, 0}, {1, 0, 0}, 100, mask, c.triggers);
    // Must be fatal, since the lines below dereference the hit.
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider->Host().Name(), c.expected);
    EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
    // The ray starts at the origin and runs along +x, so the hit's x equals the distance
    // travelled.
    EXPECT_NEAR(hit->point.x, c.distance, 1e-3f);
    EXPECT_NEAR(hit->normal.x, -1.0f, 1e-4f);
}

// The last row masks the player layer but still expects the trigger, which is on another layer; it
// also fixes that the global rule hits triggers until a test changes it.
INSTANTIATE_TEST_SUITE_P(
    Cases, RayTest,
    ::testing::Values(RayCase{"Everything", false, QueryTriggerInteraction::Collide, "zone", 1.5f},
                      RayCase{"NoTriggers", false, QueryTriggerInteraction::Ignore, "character", 3.5f},
                      RayCase{"NoTriggersNoPlayers", true, QueryTriggerInteraction::Ignore, "wall", 5.5f},
                      RayCase{"GlobalRuleHitsTriggers", true, QueryTriggerInteraction::UseGlobal, "zone", 1.5f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QueryTest, RaysThatFindNothing) {
    // The nearest face is at 1.5, just past the end of this ray.
    EXPECT_FALSE(world.Raycast({0, 0, 0}, {1, 0, 0}, 1.4f).has_value());   // too short
    EXPECT_FALSE(world.Raycast({0, 0, 0}, {-1, 0, 0}, 100).has_value());  // behind
    EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 0}, 100).has_value());   // no direction
    EXPECT_FALSE(world.Raycast({0, 0, 0}, {1, 0, 0}, 0).has_value());
    EXPECT_FALSE(world.Raycast({0, 0, 0}, {1, 0, 0}, 100, 0).has_value());  // empty mask
    // The next ray names no trigger rule and so follows this setting: it passes through the zone
    // and stops at the character.
    world.SetQueriesHitTriggers(false);
    const auto hit = world.Raycast({0, 0, 0}, {1, 0, 0}, 100);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider->Host().Name(), "character");
}

TEST_F(QueryTest, RaySeesCollidersWhereTheyAreThisFrameAndNotOnceDisabled) {
    SceneObject& wall = *runtime.Find("wall");
    // The wall now spans x from 0.5 to 1.5, in front of everything else on the ray.
    wall.SetPosition({1, 0, 0});  // no step since: the query brings the world up to date
    runtime.Frame(0);
    auto hit = world.Raycast({0, 0, 0}, {1, 0, 0}, 100, PhysicsWorld::AllLayers, QueryTriggerInteraction::Ignore);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider->Host().Name(), "wall");
    EXPECT_NEAR(hit->distance, 0.5f, 1e-3f);

    wall.GetComponent<Collider>()->SetEnabled(false);
    // With the wall disabled and triggers ignored, the character is the next box in line.
    hit = world.Raycast({0, 0, 0}, {1, 0, 0}, 100, PhysicsWorld::AllLayers, QueryTriggerInteraction::Ignore);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider->Host().Name(), "character");

    // Just enabled: found by the very next query, before any step.
    SceneObject& post = Object("post", {0.5f, 0, 2});
    post.AddComponent<SphereCollider>()->SetRadius(0.5f);
    // Runs along z, away from the row of boxes, and meets the sphere at 2 - 0.5 = 1.5.
    hit = world.Raycast({0.5f, 0, 0}, {0, 0, 1}, 100);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider->Host().Name(), "post");
    EXPECT_NEAR(hit->distance, 1.5f, 1e-3f);
}

TEST_F(QueryTest, RaysFollowCollidersMovedTurnedOrScaledThroughTheirParents) {
    SceneObject& base = Object("base", {0, 0, 20});
    SceneObject& arm = runtime.CreateObject("arm", &base);
    SceneObject& post = runtime.CreateObject("post", &arm);
    post.AddComponent<BoxCollider>()->SetSize({1, 1, 1});
    // A lambda that returns a value cannot use ASSERT, so a miss is recorded with EXPECT and gives
    // -1, which no expected distance matches.
    auto distance = [&] {
        const auto hit = world.Raycast({0, 0, 0}, {0, 0, 1}, 100, PhysicsWorld::AllLayers, QueryTriggerInteraction::Ignore);
        EXPECT_TRUE(hit.has_value());
        return hit ? hit->distance : -1.0f;
    };
    // All local offsets are zero, so the post stands at z 20 and its near face at 19.5.
    EXPECT_NEAR(distance(), 19.5f, 1e-3f);
    // The grandparent moves twice and the parent once, the collider unread in between.
    base.SetPosition({0, 0, 15});
    arm.SetLocalPosition({0, 0, -2});
    base.SetPosition({0, 0, 12});
    runtime.Frame(0);
    // Base at 12 plus arm at -2 puts the post at 10, less half its size. A cached position that
    // missed one of the moves would give another number.
    EXPECT_NEAR(distance(), 9.5f, 1e-3f);
    // A turn of the base swings the post off the ray; a scaling of the arm brings it back, larger.
    arm.SetLocalPosition({0, 0, 0});
    base.SetRotation(Quaternion::Euler(0, 90, 0));
    // With the base turned 90 degrees about y, this local z offset becomes a sideways shift of 3
    // in the world, well clear of a box half a unit wide to each side.
    post.SetLocalPosition({0, 0, 3});
    runtime.Frame(0);
    EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 1}, 100).has_value());
    post.SetLocalPosition({0, 0, 0});
    arm.SetLocalScale({4, 4, 4});
    runtime.Frame(0);
    // The post is back at the base, z 12, and the inherited scale of 4 makes its half size 2, so
    // the face is at 12 - 2 = 10.
    EXPECT_NEAR(distance(), 10.0f, 1e-3f);
}

TEST_F(QueryTest, RaysMeetSpheresCapsulesAndRotatedBoxes) {
    SceneObject& pillar = Object("pillar", {0, 0, 10});
    auto* capsule = pillar.AddComponent<CapsuleCollider>();
    capsule->SetRadius(1);
    // The height includes both round ends: 4 less two radii leaves a straight part from y -1 to 1.
    capsule->SetHeight(4);
    auto hit = world.Raycast({0, 0.5f, 0}, {0, 0, 1}, 100);  // the straight part
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->distance, 9.0f, 1e-3f);
    hit = world.Raycast({0, 1.5f, 0}, {0, 0, 1}, 100);  // the round top, centred at height 1
    ASSERT_TRUE(hit.has_value());
    // The ray passes 0.5 above the cap's centre, where a sphere of radius 1 reaches sqrt(1 - 0.25)
    // towards it.
    EXPECT_NEAR(hit->distance, 10.0f - std::sqrt(0.75f), 1e-3f);

    SceneObject& crate = Object("crate", {0, 0, -10});
    crate.AddComponent<BoxCollider>()->SetSize({2, 2, 2});
    crate.SetRotation(Quaternion::Euler(0, 45, 0));
    hit = world.Raycast({0.3f, 0, 0}, {0, 0, -1}, 100);  // meets a face turned 45 degrees
    ASSERT_TRUE(hit.has_value());
    // The turned crate points an edge at the ray, sqrt(2) from its centre. The face falls back one
    // unit for each unit sideways, so 0.3 off the middle adds 0.3.
    EXPECT_NEAR(hit->distance, 10.0f - std::sqrt(2.0f) + 0.3f, 1e-3f);
    EXPECT_NEAR(hit->normal.x, std::sqrt(0.5f), 1e-3f);
    EXPECT_NEAR(hit->normal.z, std::sqrt(0.5f), 1e-3f);
}

TEST_F(QueryTest, OverlapSphereListsEachColliderOnce) {
    std::vector<Collider*> found;
    // The sphere covers x from 1.8 to 4.2. The zone ends at 2.5 and the character begins at 3.5,
    // so both are touched, while the wall at 5.5 is out of reach.
    EXPECT_EQ(world.OverlapSphere({3, 0, 0}, 1.2f, found), 2u);
    std::vector<std::string> names;
    for (Collider* c : found) names.push_back(c->Host().Name());
    // Sorted so that the test does not depend on the order in which colliders are reported.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"character", "zone"}));

    found.clear();
    // The mask drops the character and the trigger rule drops the zone, which leaves nothing.
    EXPECT_EQ(world.OverlapSphere({3, 0, 0}, 1.2f, found, ~(1u << player), QueryTriggerInteraction::Ignore), 0u);
    // This sphere lies wholly inside the wall, which must count although no surfaces cross.
    EXPECT_EQ(world.OverlapSphere({6, 0, 0}, 0.1f, found), 1u);
    EXPECT_EQ(found.back()->Host().Name(), "wall");
}

TEST_F(QueryTest, BoundsFollowTheShapeAndTheTransform) {
    SceneObject& o = Object("o", {1, 2, 3});
    o.SetLocalScale({2, 2, 2});
    auto* box = o.AddComponent<BoxCollider>();
    box->SetCenter({0, 0.5f, 0});
    box->SetSize({1, 1, 2});
    Bounds b = box->Bounds();
    // The scale applies to the collider's centre offset as well as its size: 2 + 0.5 * 2 = 3 in y.
    EXPECT_EQ(b.Center(), Vector3(1, 3, 3));
    EXPECT_EQ(b.Size(), Vector3(2, 2, 4));
    o.SetRotation(Quaternion::Euler(0, 90, 0));
    b = box->Bounds();
    // A quarter turn about y swaps the x and z extents.
    EXPECT_NEAR(b.Size().x, 4, 1e-4f);
    EXPECT_NEAR(b.Size().z, 2, 1e-4f);

    auto& mover = Mover("m", {0, 0, 0});
    mover.Host().SetRotation(Quaternion::Euler(0, 0, 90));  // the mover stays upright
    // Had the turn about z been applied, the height of 2 and the width of 1 would have changed
    // places.
    EXPECT_NEAR(mover.Bounds().Size().y, 2, 1e-4f);
    EXPECT_NEAR(mover.Bounds().Size().x, 1, 1e-4f);
}

}  // namespace
