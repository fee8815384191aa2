// The world's shortcuts around Bullet's broadphase leave it exactly as Bullet's own way would:
// the same scripted world is run twice, shortcut on and off, and Bullet's state is compared
// after every frame.
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "PhysicsFixture.h"
#include "engine/physics/WorldImpl.h"

using namespace Engine;
using namespace PhysicsTesting;

namespace {

// Everything of the broadphase that later steps and queries read: each tree's shape and boxes,
// the proxies' stages and boxes in list order, the pairs; and where every collider is.
std::string Digest(PhysicsWorld& world, Runtime& runtime) {
    PhysicsDetail::WorldImpl& impl = world.Impl();
    std::ostringstream out;
    out << std::hexfloat;
    auto box = [&](const btVector3& low, const btVector3& high) {
        out << '[' << low.x() << ' ' << low.y() << ' ' << low.z() << ' ' << high.x() << ' ' << high.y() << ' '
            << high.z() << ']';
    };
    auto walk = [&](auto&& self, const btDbvtNode* node) -> void {
        if (!node) return;
        box(node->volume.Mins(), node->volume.Maxs());
        if (node->isleaf()) {
            out << 'p' << static_cast<const btBroadphaseProxy*>(node->data)->m_uniqueId << ' ';
            return;
        }
        self(self, node->childs[0]);
        self(self, node->childs[1]);
    };
    for (int set = 0; set < 2; ++set) {
        out << "\nset " << set << ": ";
        walk(walk, impl.broadphase.m_sets[set].m_root);
    }
    for (int stage = 0; stage <= btDbvtBroadphase::STAGECOUNT; ++stage) {
        out << "\nstage " << stage << ": ";
        for (const btDbvtProxy* p = impl.broadphase.m_stageRoots[stage]; p; p = p->links[1]) {
            out << p->m_uniqueId;
            box(p->m_aabbMin, p->m_aabbMax);
        }
    }
    out << "\ncurrent stage " << impl.broadphase.m_stageCurrent << "\npairs: ";
    const btBroadphasePairArray& pairs = impl.dynamics.getPairCache()->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i)
        out << pairs[i].m_pProxy0->m_uniqueId << '-' << pairs[i].m_pProxy1->m_uniqueId << ' ';
    out << "\nobjects: ";
    for (Collider* c : runtime.FindObjectsOfType<Collider>(true)) {
        const Vector3 p = c->Host().Position();
        out << c->Host().Name() << ' ' << p.x << ' ' << p.y << ' ' << p.z << "; ";
    }
    return out.str();
}

// How a yard's world goes about a step.
enum class Way {
    Ours,               // every shortcut of the world
    FullBoxRefresh,     // ours, but Bullet refreshes every awake box itself
    Bullets,            // Bullet's own way throughout: its box refresh, islands and solver every
                        // step, every object looked at for kinematic motion, its walk for pairs
    WalkedRestingSet,   // ours, but Bullet's walk finds a mover's pairs among the resting boxes
};

// A yard with walls, crates and grass; characters that walk and stand in turns; a kinematic
// platform that moves now and then; bouncing balls, all put away for a while now and then;
// and pooled shots switched off and on; a walker going to and fro over a static mat laid in its
// way now and then, through a gate switched off and on and two triggers over one another; crates
// broken. Every object writes what it hears.
struct Yard {
    Testing::TestRuntime t;
    Runtime& runtime = t.runtime;
    PhysicsWorld& world = runtime.AddSystem<PhysicsWorld>(runtime);
    std::vector<CharacterController*> movers;
    std::vector<SceneObject*> shots, balls;
    std::vector<Listener*> listeners;
    SceneObject* platform = nullptr;
    int frame = 0;

    std::vector<SceneObject*> crates;
    SceneObject* gate = nullptr;
    CharacterController* walker = nullptr;
    SceneObject* mat = nullptr;

    explicit Yard(Way way) {
        PhysicsDetail::WorldImpl& impl = world.Impl();
        impl.dynamics.skipUnchangedBoxes = way != Way::FullBoxRefresh && way != Way::Bullets;
        if (way == Way::Bullets) {
            impl.dynamics.skipIdleSolver = false;
            impl.dynamics.kinematicCandidates = nullptr;
        }
        impl.restingSearch = way != Way::WalkedRestingSet && way != Way::Bullets;
        auto box = [&](const std::string& name, Vector3 at, Vector3 size, bool trigger = false) -> SceneObject& {
            SceneObject& o = runtime.CreateObject(name);
            o.SetPosition(at);
            auto* c = o.AddComponent<BoxCollider>();
            c->SetSize(size);
            c->SetIsTrigger(trigger);
            return o;
        };
        box("ground", {0, -0.5f, 0}, {30, 1, 30});
        box("wallE", {15, 2, 0}, {1, 4, 30});
        box("wallW", {-15, 2, 0}, {1, 4, 30});
        box("wallN", {0, 2, 15}, {30, 4, 1});
        box("wallS", {0, 2, -15}, {30, 4, 1});
        for (int i = 0; i < 8; ++i)
            crates.push_back(&box("crate" + std::to_string(i), {-9.0f + 2.5f * static_cast<float>(i), 0.5f, 6}, {1, 1, 1}));
        for (int i = 0; i < 3; ++i) box("grass" + std::to_string(i), {-8.0f + 8.0f * static_cast<float>(i), 1, -6}, {4, 2, 4}, true);
        // Two triggers over one another: a mover walking in meets both in one move.
        box("puddle", {-8, 1, -6}, {4, 2, 4}, true);
        gate = &box("gate", {2, 1, -1}, {3, 2, 1}, true);
        SceneObject& p = box("platform", {0, 0.25f, -10}, {3, 0.5f, 3});
        p.AddComponent<Rigidbody>()->SetIsKinematic(true);
        platform = &p;
        for (int i = 0; i < 4; ++i) {
            SceneObject& o = runtime.CreateObject("hero" + std::to_string(i));
            o.SetPosition({-6.0f + 4.0f * static_cast<float>(i), 0, -6});
            auto* mover = o.AddComponent<CharacterController>();
            mover->SetCenter({0, 1, 0});
            movers.push_back(mover);
        }
        for (int i = 0; i < 6; ++i) {
            SceneObject& o = runtime.CreateObject("ball" + std::to_string(i));
            o.SetPosition({-10.0f + 4.0f * static_cast<float>(i), 1.5f + 0.3f * static_cast<float>(i), 2});
            o.AddComponent<SphereCollider>()->SetRadius(0.3f);
            o.AddComponent<Rigidbody>()->SetVelocity({3.0f * std::cos(static_cast<float>(i)), 0, 3.0f * std::sin(static_cast<float>(i))});
            balls.push_back(&o);
        }
        mat = &box("mat", {3.5f, -0.05f, 10}, {1, 0.1f, 4});
        // A walker goes to and fro through the gate, over where the mat is laid now and then.
        SceneObject& w = runtime.CreateObject("walker");
        w.SetPosition({-12, 0, -1});
        walker = w.AddComponent<CharacterController>();
        walker->SetCenter({0, 1, 0});
        for (int i = 0; i < 5; ++i) {
            SceneObject& o = runtime.CreateObject("shot" + std::to_string(i));
            o.SetPosition({-4.0f + 2.0f * static_cast<float>(i), 1, 0});
            o.AddComponent<SphereCollider>()->SetRadius(0.15f);
            auto* body = o.AddComponent<Rigidbody>();
            body->SetUseGravity(false);
            body->SetCollisionDetectionMode(CollisionDetectionMode::ContinuousDynamic);
            shots.push_back(&o);
        }
        for (Collider* c : runtime.FindObjectsOfType<Collider>(true)) listeners.push_back(c->Host().AddComponent<Listener>());
    }

    // Bullet's body of the object's collider, in the world or parked; null when it has none.
    const btRigidBody* BulletBodyOf(const SceneObject& o) const {
        PhysicsDetail::DynamicsWorld& dynamics = const_cast<PhysicsWorld&>(world).Impl().dynamics;
        for (int i = 0; i < dynamics.getNumCollisionObjects(); ++i) {
            const btCollisionObject* c = dynamics.getCollisionObjectArray()[i];
            if (const PhysicsDetail::Body* b = PhysicsDetail::BodyOf(c); b && &b->collider->Host() == &o)
                return btRigidBody::upcast(c);
        }
        return nullptr;
    }

    // What every object heard, with where and how fast each body goes as Bullet has it.
    std::string Heard() const {
        std::ostringstream out;
        out << std::hexfloat;
        for (const Listener* l : listeners) {
            out << l->Host().Name() << ':';
            for (const std::string& h : l->heard) out << ' ' << h;
            for (const Collision& c : l->collisions)
                out << " @" << c.point.x << ',' << c.point.y << ',' << c.point.z << '/' << c.normal.x << ','
                    << c.normal.y << ',' << c.normal.z;
            const Vector3 p = l->Host().Position();
            out << " at " << p.x << ' ' << p.y << ' ' << p.z;
            if (const btRigidBody* b = BulletBodyOf(l->Host())) {
                const btVector3 v = b->getLinearVelocity(), w = b->getAngularVelocity();
                out << " v " << v.x() << ' ' << v.y() << ' ' << v.z() << " w " << w.x() << ' ' << w.y() << ' ' << w.z();
            }
            out << '\n';
        }
        return out.str();
    }

    void Frame() {
        for (size_t m = 0; m < movers.size(); ++m) {
            // Each walks for a while, then stands long enough to rest in the broadphase.
            if ((frame / 40 + static_cast<int>(m)) % 3 == 0) continue;
            const float a = static_cast<float>(frame) * 0.03f + static_cast<float>(m);
            movers[m]->Move({0.1f * std::cos(a), -0.05f, 0.1f * std::sin(a)});
            // They face where they go: a turn that leaves their upright box as it was.
            movers[m]->Host().SetRotation(Quaternion::Euler(0, a * 57.3f, 0));
        }
        if (frame % 50 < 10) platform->SetPosition(platform->Position() + Vector3{0.05f, 0, 0});
        // Now and then everything dynamic is put away for a while: steps without a dynamic body.
        const bool away = frame % 150 >= 100 && frame % 150 < 140;
        if (frame % 150 == 100 || frame % 150 == 140)
            for (SceneObject* b : balls) b->GetComponent<Collider>()->SetEnabled(!away);
        walker->Move({frame % 480 < 240 ? 0.1f : -0.1f, -0.05f, 0});
        // A static mat is laid across the walker's way and taken away, twice; a trigger comes
        // and goes; crates are broken.
        if (frame == 100 || frame == 260) mat->SetPosition(mat->Position() + Vector3{0, 0, -11});
        if (frame == 220 || frame == 400) mat->SetPosition(mat->Position() + Vector3{0, 0, 11});
        if (frame % 70 == 35) gate->GetComponent<Collider>()->SetEnabled(frame % 140 != 35);
        if (frame == 200) runtime.Destroy(*crates[2]->GetComponent<Collider>());
        if (frame == 420) runtime.Destroy(*crates[6]->GetComponent<Collider>());
        for (size_t s = 0; s < shots.size(); ++s) {
            SceneObject& shot = *shots[s];
            const int phase = (frame + 17 * static_cast<int>(s)) % 60;
            if (phase == 0 || (away && frame % 150 == 100)) {
                // Back to the pool where it stands.
                shot.GetComponent<Collider>()->SetEnabled(false);
            } else if (phase == 30 && !away) {
                shot.SetPosition({-4.0f + 2.0f * static_cast<float>(s), 1, static_cast<float>(frame % 7) - 3});
                shot.GetComponent<Collider>()->SetEnabled(true);
                const float a = static_cast<float>(frame + static_cast<int>(s));
                shot.GetComponent<Rigidbody>()->SetVelocity({15 * std::cos(a), 0, 15 * std::sin(a)});
            }
        }
        (void)world.Raycast({0, 1, 0}, {std::cos(static_cast<float>(frame)), 0, std::sin(static_cast<float>(frame))}, 20);
        moved = Counters();
        runtime.Frame(Time::DefaultFixedDeltaTime);
        ++frame;
    }

    // What the moves of a frame leave for the broadphase's next pass: how many pairs it may
    // clean up and whether it will, and its refresh counts.
    std::string Counters() {
        const btDbvtBroadphase& b = world.Impl().broadphase;
        std::ostringstream out;
        out << "new pairs " << b.m_newpairs << " cleanup " << b.m_needcleanup << " updates " << b.m_updates_call
            << '/' << b.m_updates_done;
        return out.str();
    }
    std::string moved;
};

TEST(BroadphaseTest, SkippingUnchangedBoxesLeavesBulletsStateAsItsOwnRefreshDoes) {
    Yard fast(Way::Ours), plain(Way::FullBoxRefresh);
    for (int i = 0; i < 400; ++i) {
        fast.Frame();
        plain.Frame();
        const std::string a = Digest(fast.world, fast.runtime), b = Digest(plain.world, plain.runtime);
        ASSERT_EQ(a, b) << "after frame " << i;
    }
    // Both ways were taken: boxes were skipped by one world and none by the other, and the
    // dynamic bodies' pairs among the resting boxes were found without Bullet's walk.
    EXPECT_GT(fast.world.Impl().dynamics.SkippedRefreshes(), 1000u);
    EXPECT_EQ(plain.world.Impl().dynamics.SkippedRefreshes(), 0u);
    EXPECT_GT(fast.world.Impl().dynamicBoxSearches, 1000u);
    EXPECT_EQ(plain.world.Impl().dynamicBoxSearches, 0u);
}

// Skipping the islands and the solver while no dynamic body takes part, and looking only at the
// kinematic bodies for their motion, change nothing the game gets: every trigger enter and
// leave, every collision with its point and normal, every pose and velocity, frame by frame.
TEST(BroadphaseTest, TheWorldsShortcutsHearAndMoveAsBulletsOwnWay) {
    Yard ours(Way::Ours), bullets(Way::Bullets);
    for (int i = 0; i < 400; ++i) {
        ours.Frame();
        bullets.Frame();
        ASSERT_EQ(ours.Heard(), bullets.Heard()) << "after frame " << i;
    }
    // The yard was heard: triggers and collisions both.
    const std::string heard = ours.Heard();
    EXPECT_NE(heard.find("enter grass"), std::string::npos);
    EXPECT_NE(heard.find("exit grass"), std::string::npos);
    EXPECT_NE(heard.find("hit "), std::string::npos);
    // Steps without a dynamic body skipped the islands and the solver; Bullet's way never did.
    EXPECT_GT(ours.world.Impl().dynamics.IdleSolverSteps(), 0u);
    EXPECT_EQ(bullets.world.Impl().dynamics.IdleSolverSteps(), 0u);
}

// The movers' own search of the resting boxes adds the pairs Bullet's walk adds, in the same
// order, and counts the boxes met alike (the count decides how many pairs the next pass cleans
// up): the broadphase is the same after every move and every step.
TEST(BroadphaseTest, MoversFindTheRestingPairsAsBulletsWalkDoes) {
    Yard fast(Way::Ours), plain(Way::WalkedRestingSet);
    for (int i = 0; i < 480; ++i) {
        fast.Frame();
        plain.Frame();
        ASSERT_EQ(fast.moved, plain.moved) << "after the moves of frame " << i;
        const std::string a = Digest(fast.world, fast.runtime), b = Digest(plain.world, plain.runtime);
        ASSERT_EQ(a, b) << "after frame " << i;
    }
    // Both ways were taken: the lists, and the walk where two new pairs came in one move.
    EXPECT_GT(fast.world.Impl().restingSearches, 500u);
    EXPECT_GT(fast.world.Impl().restingWalks, 0u);
    EXPECT_EQ(plain.world.Impl().restingSearches, 0u);
}

}  // namespace

namespace {

// The bodies the step's box refresh visits are the objects Bullet keeps awake, in the order of
// its own list of objects, through joins, pooled bodies coming and going, a collider becoming a
// moving body and a static one again, and colliders destroyed (which moves Bullet's last object
// into the freed place).
TEST(BroadphaseTest, TheAwakeListIsBulletsAwakeObjectsInItsOrder) {
    Yard yard(Way::Ours);
    PhysicsDetail::WorldImpl& impl = yard.world.Impl();
    for (int i = 0; i < 480; ++i) {
        if (i == 150) yard.crates[0]->AddComponent<Rigidbody>()->SetIsKinematic(true);
        if (i == 230) yard.crates[4]->AddComponent<Rigidbody>();
        if (i == 300) yard.runtime.Destroy(*yard.crates[4]->GetComponent<Collider>());
        if (i == 350) yard.runtime.Destroy(*yard.crates[0]->GetComponent<Rigidbody>());
        yard.Frame();
        std::vector<const btCollisionObject*> bullets, ours;
        for (int k = 0; k < impl.dynamics.getNumCollisionObjects(); ++k)
            if (const btCollisionObject* o = impl.dynamics.getCollisionObjectArray()[k]; o->isActive())
                bullets.push_back(o);
        for (const PhysicsDetail::Body* b : impl.awake.Ordered()) ours.push_back(b->object.get());
        ASSERT_EQ(ours, bullets) << "after frame " << i;
    }
    // The crate that moved for a while sleeps again among the static colliders.
    const btRigidBody* crate = yard.BulletBodyOf(*yard.crates[0]);
    ASSERT_NE(crate, nullptr);
    EXPECT_TRUE(crate->isStaticObject());
    EXPECT_FALSE(crate->isActive());
    EXPECT_FALSE(PhysicsDetail::BodyOf(crate)->awake);
}

}  // namespace
