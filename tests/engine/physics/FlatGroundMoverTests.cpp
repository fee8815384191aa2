// The mover's shortcut for level walks over flat ground must move, touch and report exactly as
// the sweeps do, and must leave to the sweeps every move it cannot make exactly. Each case is
// played twice, in two fresh worlds, once with the shortcut and once without, and the two are
// compared frame by frame.
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "PhysicsFixture.h"
#include "engine/physics/ControllerColliderHit.h"
#include "engine/physics/IControllerColliderHitHandler.h"
#include "engine/physics/WorldImpl.h"

using namespace Engine;
using namespace PhysicsTesting;

namespace {

// Plays scripted walks through small worlds and compares what was recorded. A MoveCase builds a
// Scene and tells which way its moves should be made; Play runs it under the chosen settings and
// returns a Played, whose frames hold copied values so that two runs can be set side by side after
// their worlds are gone. HitLog listens on the hero and is emptied before each move. Two
// parameterized tests take every case, one within tolerances and one to the bit, and two plain
// tests cover an overlap and a body that Bullet has put to rest.
class HitLog : public Component, public IControllerColliderHitHandler {
public:
    std::vector<ControllerColliderHit> hits;
    void OnControllerColliderHit(const ControllerColliderHit& hit) override { hits.push_back(hit); }
};

// One small world with a hero at the origin.
struct Scene {
    // The order of these three members matters: runtime refers into t and world is added to
    // runtime, so each must be initialised after the one above it.
    Testing::TestRuntime t;
    Runtime& runtime = t.runtime;
    PhysicsWorld& world = runtime.AddSystem<PhysicsWorld>(runtime);

    SceneObject& Object(const std::string& name, Vector3 position, Vector3 euler = {}) {
        SceneObject& o = runtime.CreateObject(name);
        // A second object of the same name takes the place of the first here, so Named finds the
        // latest.
        named[name] = &o;
        o.SetPosition(position);
        o.SetRotation(Quaternion::Euler(euler.x, euler.y, euler.z));
        return o;
    }
    void Box(const std::string& name, Vector3 position, Vector3 size, Vector3 euler = {}) {
        Object(name, position, euler).AddComponent<BoxCollider>()->SetSize(size);
    }
    void Sphere(const std::string& name, Vector3 position, float radius) {
        Object(name, position).AddComponent<SphereCollider>()->SetRadius(radius);
    }
    void Post(const std::string& name, Vector3 position, float radius, float height) {
        auto* post = Object(name, position, {0, 40, 0}).AddComponent<CapsuleCollider>();
        post->SetRadius(radius);
        post->SetHeight(height);
        // Raised by half its height, the capsule has its foot at the object's position.
        post->SetCenter({0, height / 2, 0});
    }
    // Throws for a name that Object was not given, so a misspelt name in a case fails instead of
    // adding an empty entry.
    SceneObject& Named(const std::string& name) { return *named.at(name); }
    std::map<std::string, SceneObject*> named;
    // The centre, 0.9, is half the height, so the object's position is the capsule's lowest point
    // and y = 0 stands it on Ground. Its straight part runs from 0.45 to 1.35; a ball centred
    // between those heights is touched level.
    CharacterController& Mover(const std::string& name, Vector3 position) {
        auto* mover = Object(name, position).AddComponent<CharacterController>();
        mover->SetCenter({0, 0.9f, 0});
        mover->SetRadius(0.45f);
        mover->SetHeight(1.8f);
        return *mover;
    }
};

// The common ground: its top at height 0.
void Ground(Scene& s) { s.Box("ground", {0, -0.5f, 0}, {40, 1, 40}); }

// Judged by the count of shortcut moves over the whole run: Shortcut means every frame, Sweeps
// none, Both at least one of each.
enum class Path { Shortcut, Sweeps, Both };

struct MoveCase {
    const char* what;
    // A plain function pointer, so only lambdas without captures fit; a case's later changes reach
    // its objects through Scene::Named.
    void (*build)(Scene&);
    // A displacement handed to Move as it is, not a velocity; it is level in all the cases below.
    Vector3 perFrame;
    int frames;
    bool snap;       // put back on the ground plane after each move, as the game's characters are
    Path expected;   // which way the moves are made
    std::vector<std::string> touched;  // met at least once
    void (*during)(Scene&, int frame) = nullptr;  // changes the world before the move of `frame`
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in MoveCase's namespace to
// print the case's name in place of its raw bytes.
void PrintTo(const MoveCase& c, std::ostream* out) { *out << c.what; }

// A hit as heard, kept beyond its world.
struct Heard {
    // Copied by value, because the hit's sceneObject points into a Scene that ends when Play
    // returns.
    std::string name;
    Vector3 point, normal, moveDirection;
    float moveLength = 0;
};

// The flags and hits come from the move itself, while the position is read after any snap to the
// ground.
struct Frame {
    Vector3 position;
    CollisionFlags flags = CollisionFlags::None;
    std::vector<Heard> hits;
};

struct Played {
    std::vector<Frame> frames;
    uint64_t shortcuts = 0;
};

// `castTrees`: the sweeps find the static colliders through the casts' trees (off: Bullet's
// walk of its broadphase).
Played Play(const MoveCase& c, bool shortcut, bool castTrees = true) {
    Scene s;
    // Both switches are set before any object exists, so the whole run is played one way.
    s.world.SetFlatGroundMover(shortcut);
    s.world.Impl().staticCastTrees = castTrees;
    c.build(s);
    CharacterController& hero = s.Mover("hero", {0, 0, 0});
    auto* log = hero.Host().AddComponent<HitLog>();
    s.runtime.Frame(Time::DefaultFixedDeltaTime);
    Played played;
    for (int i = 0; i < c.frames; ++i) {
        // Drops what was heard since the last move, including during the runtime frame that
        // followed it, so the hits copied below belong to this frame.
        log->hits.clear();
        if (c.during) c.during(s, i);
        Frame f;
        f.flags = hero.Move(c.perFrame);
        // Only the height is reset, so x and z carry on from move to move and a small difference
        // between two runs can add up.
        if (c.snap) {
            Vector3 p = hero.Host().Position();
            p.y = 0;
            hero.Host().SetPosition(p);
        }
        f.position = hero.Host().Position();
        for (const ControllerColliderHit& h : log->hits)
            f.hits.push_back({h.sceneObject->Name(), h.point, h.normal, h.moveDirection, h.moveLength});
        played.frames.push_back(std::move(f));
        s.runtime.Frame(Time::DefaultFixedDeltaTime);
    }
    played.shortcuts = s.world.FlatGroundMoves();
    return played;
}

// `hits` less the side grazes (met moving along the surface) that `other` did not hear.
std::vector<Heard> WithoutGrazesMissing(const std::vector<Heard>& hits, const std::vector<Heard>& other) {
    std::vector<Heard> kept;
    for (const Heard& h : hits) {
        // A wall with normal (-1, 0, 0) passed along (0, 0, 1) gives a dot of 0 and is a graze;
        // met head-on along (1, 0, 0) it gives -1 and is kept. The ground also gives 0 on a level
        // walk, but its normal points up, so the second test keeps it and a missing ground hit
        // still fails.
        const bool graze = std::fabs(Vector3::Dot(h.normal, h.moveDirection)) < 0.05f && std::fabs(h.normal.y) < 0.05f;
        // Matched by name alone within the frame, not by count: one hit on the same object in the
        // other list keeps them all.
        const bool heard = std::any_of(other.begin(), other.end(), [&](const Heard& o) { return o.name == h.name; });
        if (!graze || heard) kept.push_back(h);
    }
    return kept;
}

// Both parameterized tests run for every case, so a new case must also touch something and match
// to the bit with the shortcut off.
class FlatGroundMoverTest : public ::testing::TestWithParam<MoveCase> {};

TEST_P(FlatGroundMoverTest, MovesTouchesAndReportsAsTheSweepsDo) {
    const MoveCase& c = GetParam();
    const Played fast = Play(c, true);
    const Played swept = Play(c, false);
    // The reference run must not have used the shortcut, or the shortcut would be compared with
    // itself.
    ASSERT_EQ(swept.shortcuts, 0u);
    const uint64_t frames = static_cast<uint64_t>(c.frames);
    switch (c.expected) {
        case Path::Shortcut: EXPECT_EQ(fast.shortcuts, frames); break;
        case Path::Sweeps: EXPECT_EQ(fast.shortcuts, 0u); break;
        case Path::Both:
            EXPECT_GT(fast.shortcuts, 0u);
            EXPECT_LT(fast.shortcuts, frames);
            break;
    }
    std::vector<std::string> met;
    for (int i = 0; i < c.frames; ++i) {
        const Frame& a = fast.frames[static_cast<size_t>(i)];
        const Frame& b = swept.frames[static_cast<size_t>(i)];
        SCOPED_TRACE("frame " + std::to_string(i));
        EXPECT_NEAR(a.position.x, b.position.x, 2e-3f);
        // Tells something only in the cases without a snap, the curb and the slope; elsewhere both
        // heights have been set to 0.
        EXPECT_NEAR(a.position.y, b.position.y, 2e-3f);
        EXPECT_NEAR(a.position.z, b.position.z, 2e-3f);
        // The sweeps count a surface passed within about a millimetre as met; the shortcut only
        // one really touched. Such a graze, heard by one side only, is all they may differ by.
        const std::vector<Heard> ha = WithoutGrazesMissing(a.hits, b.hits), hb = WithoutGrazesMissing(b.hits, a.hits);
        // A shortened list on either side means a graze was dropped. The flags are then compared
        // with Sides set on both, which hides a difference in Sides alone and still catches one in
        // the other flags.
        const bool grazed = ha.size() != a.hits.size() || hb.size() != b.hits.size();
        if (grazed)
            EXPECT_EQ(a.flags | CollisionFlags::Sides, b.flags | CollisionFlags::Sides);
        else
            EXPECT_EQ(a.flags, b.flags);
        // The loop below indexes both lists by the size of one, so a difference in length has to
        // stop the test here. Hits are also paired by position, so their order must agree.
        ASSERT_EQ(ha.size(), hb.size());
        for (size_t h = 0; h < ha.size(); ++h) {
            const Heard& x = ha[h];
            const Heard& y = hb[h];
            EXPECT_EQ(x.name, y.name);
            EXPECT_LT(Vector3::Distance(x.normal, y.normal), 2e-2f) << x.name;
            // The height of the point is not compared: an upright capsule meets an upright wall
            // along a line, which leaves that height open.
            EXPECT_NEAR(x.point.x, y.point.x, 2e-2f) << x.name;
            EXPECT_NEAR(x.point.z, y.point.z, 2e-2f) << x.name;
            EXPECT_LT(Vector3::Distance(x.moveDirection, y.moveDirection), 1e-3f) << x.name;
            EXPECT_NEAR(x.moveLength, y.moveLength, 1e-4f) << x.name;
            // Collected after the filter, so a graze heard by the shortcut alone does not count as
            // a touch.
            met.push_back(x.name);
        }
    }
    // Keeps a case from passing merely because both runs missed the obstacle it was built for.
    for (const std::string& name : c.touched)
        EXPECT_NE(std::find(met.begin(), met.end(), name), met.end()) << name << " was never touched";
}

// The sweeps' casts, through the casts' trees of static colliders, end where Bullet's walk of
// its broadphase ends, to the bit: every position, flag and hit of every move.
TEST_P(FlatGroundMoverTest, SweepsThroughTheCastTreesMoveAsThroughBulletsWalk) {
    const MoveCase& c = GetParam();
    // The shortcut is off in both runs, so only the way the casts find static colliders differs,
    // and the comparisons below allow no tolerance.
    const Played trees = Play(c, false, true);
    const Played walked = Play(c, false, false);
    ASSERT_EQ(trees.frames.size(), walked.frames.size());
    size_t touches = 0;
    for (size_t i = 0; i < trees.frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        const Frame& a = trees.frames[i];
        const Frame& b = walked.frames[i];
        EXPECT_EQ(a.position, b.position);
        EXPECT_EQ(a.flags, b.flags);
        ASSERT_EQ(a.hits.size(), b.hits.size());
        for (size_t h = 0; h < a.hits.size(); ++h) {
            EXPECT_EQ(a.hits[h].name, b.hits[h].name);
            EXPECT_EQ(a.hits[h].point, b.hits[h].point);
            EXPECT_EQ(a.hits[h].normal, b.hits[h].normal);
            EXPECT_EQ(a.hits[h].moveDirection, b.hits[h].moveDirection);
            EXPECT_EQ(a.hits[h].moveLength, b.hits[h].moveLength);
        }
        touches += a.hits.size();
    }
    // Two runs without a single hit would agree while showing nothing about the casts.
    EXPECT_GT(touches, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FlatGroundMoverTest,
    ::testing::Values(
        MoveCase{"open ground", Ground, {0.1f, 0, 0.05f}, 20, true, Path::Shortcut, {"ground"}},
        MoveCase{"along a wall turned about the vertical",
                 [](Scene& s) {
                     Ground(s);
                     // The near face lies 3 cos 30° - 0.5, about 2.1, from the start, so the
                     // capsule of radius 0.45 reaches it after some twenty of the fifty moves and
                     // slides for the rest.
                     s.Box("wall", {3, 1.5f, 0}, {1, 3, 20}, {0, 30, 0});
                 },
                 {0.1f, 0, 0.02f}, 50, true, Path::Shortcut, {"wall", "ground"}},
        MoveCase{"into a corner",
                 [](Scene& s) {
                     Ground(s);
                     // The inner faces stand at x = 2.5 and z = 4.5. At 0.1 a move on each axis
                     // the hero is stopped near x = 2.05 after about 20 moves and near z = 4.05
                     // after about 40, and the remaining moves press into the corner.
                     s.Box("wallEast", {3, 1.5f, 0}, {1, 3, 20});
                     s.Box("wallNorth", {0, 1.5f, 5}, {20, 3, 1});
                 },
                 {0.1f, 0, 0.1f}, 70, true, Path::Shortcut, {"wallEast", "wallNorth"}},
        MoveCase{"round another character",
                 [](Scene& s) {
                     Ground(s);
                     // Set 0.3 off the line of walk, so the touch has a sideways part and the hero
                     // slides round; dead ahead it would only be stopped.
                     s.Mover("other", {2, 0, 0.3f});
                 },
                 {0.1f, 0, 0}, 40, true, Path::Shortcut, {"other"}},
        MoveCase{"round a post and a ball at its height",
                 [](Scene& s) {
                     Ground(s);
                     s.Post("post", {2, 0, 0.2f}, 0.45f, 2.6f);
                     // Centred at 1.1, beside the straight part of the hero's capsule, so the
                     // touch is level.
                     s.Sphere("ball", {4.5f, 1.1f, -0.3f}, 0.4f);
                 },
                 {0.1f, 0, 0}, 60, true, Path::Shortcut, {"post", "ball"}},
        MoveCase{"against a flying body at its height",
                 [](Scene& s) {
                     Ground(s);
                     SceneObject& o = s.Object("shot", {2, 1.0f, 0.2f});
                     o.AddComponent<SphereCollider>()->SetRadius(0.3f);
                     // Without gravity the body stays at height 1.0 instead of dropping to the
                     // ground before the hero arrives.
                     o.AddComponent<Rigidbody>()->SetUseGravity(false);
                 },
                 {0.1f, 0, 0}, 30, true, Path::Shortcut, {"shot"}},
        MoveCase{"up a curb",
                 [](Scene& s) {
                     Ground(s);
                     s.Box("curb", {3, 0.1f, 0}, {2, 0.2f, 4});
                 },
                 {0.1f, 0, 0}, 40, false, Path::Both, {"curb"}},
        MoveCase{"against a boulder sunk in the ground",
                 [](Scene& s) {
                     Ground(s);
                     // The centre lies below the ground, lower than the hero's capsule, so the
                     // surface it meets leans and the touch is not level.
                     s.Sphere("boulder", {3, -0.2f, 0.4f}, 2.0f);
                 },
                 {0.1f, 0, 0}, 30, true, Path::Both, {"boulder"}},
        MoveCase{"up a slope",
                 [](Scene& s) {
                     Ground(s);
                     // Tilted by 12 degrees, the ramp's top comes out of the ground near x = 2.06
                     // and its lower end stays buried, so the walk begins on flat ground and meets
                     // no step.
                     s.Box("ramp", {3.5f, 0, 0}, {4, 0.6f, 4}, {0, 0, 12});
                 },
                 {0.1f, 0, 0}, 40, false, Path::Both, {"ramp"}},
        MoveCase{"under a low ceiling",
                 [](Scene& s) {
                     Ground(s);
                     // Its underside is at 1.9, just 0.1 above the capsule's top, and it spans x
                     // from -1 to 3, so the hero's walk from 0 to 2 stays beneath it.
                     s.Box("ceiling", {1, 2.0f, 0}, {4, 0.2f, 4});
                 },
                 {0.1f, 0, 0}, 20, true, Path::Sweeps, {"ground"}},
        MoveCase{"off the edge of a platform",
                 [](Scene& s) { s.Box("platform", {-4, -0.5f, 0}, {10, 1, 10}); },
                 {0.1f, 0, 0}, 40, true, Path::Both, {"platform"}},
        // The static colliders the shortcut knows of follow the world between moves.
        MoveCase{"into a door that closes in its way",
                 [](Scene& s) {
                     Ground(s);
                     s.Box("door", {2.5f, 1.5f, 6}, {1, 3, 4});
                 },
                 {0.1f, 0, 0.01f}, 40, true, Path::Shortcut, {"door"},
                 [](Scene& s, int frame) {
                     // Five moves have brought the hero to about x = 0.5. The door's near face
                     // arrives at x = 2, ahead of the capsule and not over it, so this is a
                     // meeting and not an overlap.
                     if (frame == 5) s.Named("door").SetPosition({2.5f, 1.5f, 0});
                 }},
        MoveCase{"into a wall put up in its way",
                 Ground,
                 {0.1f, 0, 0}, 40, true, Path::Shortcut, {"wall"},
                 [](Scene& s, int frame) {
                     if (frame == 8) s.Box("wall", {2.5f, 1.5f, 0}, {1, 3, 4}, {0, 20, 0});
                 }},
        MoveCase{"through a wall switched off, into a gate switched on",
                 [](Scene& s) {
                     Ground(s);
                     s.Box("wall", {1.5f, 1.5f, 0}, {1, 3, 4});
                     s.Box("gate", {5, 1.5f, 0}, {1, 3, 4});
                     s.Named("gate").GetComponent<BoxCollider>()->SetEnabled(false);
                 },
                 {0.1f, 0, 0}, 60, true, Path::Shortcut, {"wall", "gate"},
                 [](Scene& s, int frame) {
                     // The hero has been held near x = 0.55 since about the sixth move, so the
                     // wall is met before it goes.
                     if (frame == 12) s.Named("wall").GetComponent<BoxCollider>()->SetEnabled(false);
                     // Eighteen moves after the wall went, the hero is near x = 2.35, still short
                     // of the gate's face at 4.5, which it reaches with moves to spare.
                     if (frame == 30) s.Named("gate").GetComponent<BoxCollider>()->SetEnabled(true);
                 }}));

// Something that appears around the character is pushed out of by the sweeps, never walked
// through by the shortcut.
TEST(FlatGroundMover, LeavesAnOverlapToTheSweeps) {
    Scene s;
    Ground(s);
    CharacterController& hero = s.Mover("hero", {0, 0, 0});
    s.runtime.Frame(Time::DefaultFixedDeltaTime);
    s.Box("door", {0.6f, 1, 0}, {1, 2, 2});  // overlaps the capsule by 0.35
    const uint64_t before = s.world.FlatGroundMoves();
    // The move is along z alone, so any change in x comes from being pushed out of the door. No
    // frame has run since the door was made.
    hero.Move({0, 0, 0.01f});
    EXPECT_EQ(s.world.FlatGroundMoves(), before);
    EXPECT_LT(hero.Host().Position().x, 0.6f - 0.5f - 0.45f + 0.01f);
}

// A moving body whose box Bullet no longer refreshes goes among its resting boxes after two
// steps; the shortcut still meets it there, as the sweeps do.
TEST(FlatGroundMover, MeetsAMovingBodyAmongBulletsRestingBoxes) {
    for (const bool shortcut : {true, false}) {
        SCOPED_TRACE(shortcut ? "shortcut" : "sweeps");
        Scene s;
        s.world.SetFlatGroundMover(shortcut);
        Ground(s);
        SceneObject& crate = s.Object("crate", {2, 1, 0});
        crate.AddComponent<BoxCollider>()->SetSize({1, 2, 1});
        crate.AddComponent<Rigidbody>()->SetIsKinematic(true);
        CharacterController& hero = s.Mover("hero", {0, 0, 0});
        s.runtime.Frame(Time::DefaultFixedDeltaTime);
        btCollisionObject* object = nullptr;
        const btCollisionObjectArray& objects = s.world.Impl().dynamics.getCollisionObjectArray();
        // Finds the crate's Bullet object by going from each object's Body to its collider's host;
        // BodyOf's result is tested before use.
        for (int i = 0; i < objects.size(); ++i)
            if (const PhysicsDetail::Body* b = PhysicsDetail::BodyOf(objects[i]); b && &b->collider->Host() == &crate)
                object = objects[i];
        ASSERT_NE(object, nullptr);
        // Forced, because setActivationState leaves an object marked DISABLE_DEACTIVATION as it
        // is.
        object->forceActivationState(ISLAND_SLEEPING);
        for (int i = 0; i < 3; ++i) s.runtime.Frame(Time::DefaultFixedDeltaTime);
        // In Bullet's tree broadphase a proxy whose stage equals STAGECOUNT sits in the set of
        // resting boxes. Without this check the test could pass with the crate still among the
        // moving ones.
        ASSERT_EQ(static_cast<const btDbvtProxy*>(object->getBroadphaseHandle())->stage, btDbvtBroadphase::STAGECOUNT);
        const uint64_t before = s.world.FlatGroundMoves();
        for (int i = 0; i < 30; ++i) {
            hero.Move({0.1f, 0, 0});
            Vector3 p = hero.Host().Position();
            p.y = 0;
            hero.Host().SetPosition(p);
            s.runtime.Frame(Time::DefaultFixedDeltaTime);
        }
        EXPECT_EQ(s.world.FlatGroundMoves() - before, shortcut ? 30u : 0u);
        // Thirty moves of 0.1 would carry the hero to x = 3, through the crate, if it were missed;
        // it must stop at 1.05 less the skin width.
        EXPECT_NEAR(hero.Host().Position().x, 2 - 0.5f - 0.45f - hero.SkinWidth(), 2e-3f);
    }
}

}  // namespace
