// Steady state of a busy world: no heap allocation per physics step, neither ours nor Bullet's.
#include <LinearMath/btAlignedAllocator.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

#include "PhysicsFixture.h"
#include "engine/physics/PhysicsMaterial.h"

namespace {

std::atomic<long> allocations{0};        // operator new
std::atomic<long> bulletAllocations{0};  // Bullet's own allocator (malloc underneath)
std::atomic<bool> counting{false};

void* CountedBulletAlloc(size_t size) {
    if (counting.load(std::memory_order_relaxed)) bulletAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size);
}
void BulletFree(void* p) { std::free(p); }

}  // namespace

// Counting allocator for this program only; malloc/free underneath. Every form is replaced, so
// no allocation made by one allocator is freed by another (the sanitizers check that). Out of
// line, so the compiler does not pair an inlined free() with its own idea of new.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
void* Counted(std::size_t size) noexcept {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
void* CountedAligned(std::size_t size, std::align_val_t align) noexcept {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    const auto a = static_cast<std::size_t>(align);
    return std::aligned_alloc(a, (size + a - 1) / a * a);
}
}  // namespace
[[gnu::noinline]] void* operator new(std::size_t size) {
    if (void* p = Counted(size)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t size) { return ::operator new(size); }
[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Counted(size); }
[[gnu::noinline]] void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Counted(size); }
[[gnu::noinline]] void* operator new(std::size_t size, std::align_val_t a) {
    if (void* p = CountedAligned(size, a)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t size, std::align_val_t a) { return ::operator new(size, a); }
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

using namespace Engine;
using namespace PhysicsTesting;

namespace {

// Counts what it hears without allocating.
class Tally : public Component {
public:
    int enters = 0, exits = 0, hits = 0;
    void OnTriggerEnter(Collider&) override { ++enters; }
    void OnTriggerExit(Collider&) override { ++exits; }
    void OnCollisionEnter(const Collision&) override { ++hits; }
};

class AllocationTest : public PhysicsTest {
protected:
    static void SetUpTestSuite() { btAlignedAllocSetCustom(&CountedBulletAlloc, &BulletFree); }
};

TEST_F(AllocationTest, BusyWorldStepsWithoutAllocating) {
    // A walled yard with crates, grass triggers, walking characters and bouncing projectiles.
    Box("ground", {0, -0.5f, 0}, {30, 1, 30});
    for (int i = 0; i < 4; ++i) {
        const float s = i < 2 ? 1.0f : -1.0f;
        if (i % 2 == 0)
            Box("wall", {15 * s, 2, 0}, {1, 4, 30});
        else
            Box("wall", {0, 2, 15 * s}, {30, 4, 1});
    }
    for (int i = 0; i < 10; ++i) Box("crate", {-10.0f + 2.2f * static_cast<float>(i), 0.5f, 6}, {1, 1, 1});
    std::vector<Tally*> tallies;
    for (int i = 0; i < 3; ++i) {
        BoxCollider& grass = Box("grass", {-8.0f + 8.0f * static_cast<float>(i), 1, -6}, {4, 2, 4});
        grass.SetIsTrigger(true);
        tallies.push_back(grass.Host().AddComponent<Tally>());
    }
    std::vector<CharacterController*> movers;
    for (int i = 0; i < 4; ++i) movers.push_back(&Mover("hero", {-6.0f + 4.0f * static_cast<float>(i), 0, -6}));
    auto bouncy = PhysicsMaterial::LoadFromFile(std::filesystem::path(THICKET_SOURCE_DATA_DIR) / "Resources" /
                                                "Materials" / "Bouncy.physicsMaterial");
    std::vector<Rigidbody*> shots;
    for (int i = 0; i < 20; ++i) {
        const float a = static_cast<float>(i) * 0.7f;
        Rigidbody& shot = Ball("shot", {-12.0f + 1.2f * static_cast<float>(i), 1, 0}, 0.15f,
                               {12 * std::cos(a), 0, 12 * std::sin(a)}, 0, CollisionDetectionMode::ContinuousDynamic);
        shot.GetComponent<Collider>()->SetMaterial(bouncy);
        shot.SetFreezeRotation(true);
        tallies.push_back(shot.Host().AddComponent<Tally>());
        shots.push_back(&shot);
    }

    int frame = 0;
    auto run = [&](int frames) {
        for (int i = 0; i < frames; ++i, ++frame) {
            for (size_t m = 0; m < movers.size(); ++m) {
                const float a = static_cast<float>(frame) * 0.03f + static_cast<float>(m);
                movers[m]->Move({0.12f * std::cos(a), -0.05f, 0.12f * std::sin(a)});
            }
            // Keep the projectiles flying level at their speed, as projectiles do every step.
            for (Rigidbody* s : shots) {
                Vector3 v = s->Velocity();
                v.y = 0;
                s->SetVelocity(v.Normalized() * 12.0f);
            }
            (void)world.Raycast({0, 1, 0}, {std::cos(static_cast<float>(frame)), 0, std::sin(static_cast<float>(frame))},
                                20, PhysicsWorld::AllLayers, QueryTriggerInteraction::Ignore);
            runtime.Frame(Step);
        }
    };
    run(1500);
    allocations = 0;
    bulletAllocations = 0;
    counting = true;
    run(500);
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_EQ(bulletAllocations.load(), 0);

    int events = 0;
    for (Tally* t : tallies) events += t->enters + t->exits + t->hits;
    EXPECT_GT(events, 100);  // the world was busy, not idle
    for (Rigidbody* s : shots) EXPECT_LT(std::fabs(s->Host().Position().x), 15.0f);

    // The counters do see allocations: a collider joining the world makes some of both kinds.
    counting = true;
    Box("late", {0, 3, 0}, {1, 1, 1});
    run(1);
    counting = false;
    EXPECT_GT(allocations.load(), 0);
    EXPECT_GT(bulletAllocations.load(), 0);
}

// A pooled projectile as the game keeps one: parked while it waits (object inactive, collider
// off, kinematic, speculative detection), fired from inside its shooter's capsule with that pair
// ignored, and put back the moment it hits something or its time is up.
class PooledShot : public Component {
public:
    PhysicsWorld* world = nullptr;
    Collider* shooter = nullptr;
    int framesLeft = 0;
    bool longLived = false;
    int launches = 0, hits = 0, shooterHits = 0, enters = 0, exits = 0, missed = 0;

    bool Flying() const { return Host().ActiveSelf(); }

    void Fire(Vector3 from, Vector3 velocity, bool reachesTheWall) {
        Host().SetPosition(from);
        Host().SetActive(true);
        GetComponent<Collider>()->SetEnabled(true);
        auto* body = GetComponent<Rigidbody>();
        body->SetIsKinematic(false);
        body->SetCollisionDetectionMode(CollisionDetectionMode::ContinuousDynamic);
        body->SetVelocity(velocity);
        world->IgnoreCollision(*GetComponent<Collider>(), *shooter, true);
        longLived = reachesTheWall;
        framesLeft = reachesTheWall ? 60 : 8;
        ++launches;
    }

    void PutBack() {
        world->IgnoreCollision(*GetComponent<Collider>(), *shooter, false);
        auto* body = GetComponent<Rigidbody>();
        body->SetIsKinematic(true);
        body->SetCollisionDetectionMode(CollisionDetectionMode::ContinuousSpeculative);
        GetComponent<Collider>()->SetEnabled(false);
        Host().SetActive(false);
    }

    void OnCollisionEnter(const Collision& c) override {
        if (!Flying()) return;
        ++hits;
        if (c.collider == shooter) ++shooterHits;
        PutBack();
    }
    void OnTriggerEnter(Collider&) override { ++enters; }
    void OnTriggerExit(Collider&) override { ++exits; }
};

TEST_F(AllocationTest, PooledProjectilesCycleWithoutAllocating) {
    // A shooter capsule (kinematic, swaying) fires at a wall through a trigger zone.
    SceneObject& shooterObject = Object("shooter", {0, 0, 0});
    auto* shooterCapsule = shooterObject.AddComponent<CapsuleCollider>();
    shooterCapsule->SetCenter({0, 1, 0});
    auto* shooterBody = shooterObject.AddComponent<Rigidbody>();
    shooterBody->SetIsKinematic(true);
    Box("wall", {8, 1, 0}, {1, 4, 20});
    BoxCollider& zone = Box("zone", {4, 1, 0}, {2, 4, 20});
    zone.SetIsTrigger(true);
    auto* zoneTally = zone.Host().AddComponent<Tally>();

    // Crates that stay enabled while they switch between kinematic and dynamic and through the
    // detection modes.
    std::vector<Rigidbody*> crates;
    for (int i = 0; i < 2; ++i) {
        SceneObject& crate = Box("crate", {-4.0f * static_cast<float>(i), 0.5f, -30}, {1, 1, 1}).Host();
        auto* body = crate.AddComponent<Rigidbody>();
        body->SetUseGravity(false);
        crates.push_back(body);
    }

    // A pickup that hides and comes back in the same place, as static colliders do.
    BoxCollider& pickup = Box("pickup", {-3, 1, 6}, {1, 1, 1});
    pickup.SetIsTrigger(true);

    std::vector<PooledShot*> pool;
    for (int i = 0; i < 40; ++i) {
        SceneObject& o = Object("shot", {0, -10, 0});
        o.AddComponent<SphereCollider>()->SetRadius(0.1f);
        auto* body = o.AddComponent<Rigidbody>();
        body->SetUseGravity(false);
        body->SetIsKinematic(true);
        body->SetCollisionDetectionMode(CollisionDetectionMode::ContinuousSpeculative);
        auto* shot = o.AddComponent<PooledShot>();
        shot->world = &world;
        shot->shooter = shooterCapsule;
        o.GetComponent<Collider>()->SetEnabled(false);
        o.SetActive(false);
        pool.push_back(shot);
    }

    int frame = 0, fired = 0;
    auto run = [&](int frames) {
        for (int i = 0; i < frames; ++i, ++frame) {
            shooterObject.SetPosition({0, 0, 0.5f * std::sin(static_cast<float>(frame) * 0.05f)});
            for (PooledShot* s : pool)
                if (s->Flying() && --s->framesLeft <= 0) {
                    if (s->longLived) ++s->missed;
                    s->PutBack();
                }
            // Taken in turn, so every pooled body flies.
            for (size_t k = 0; k < pool.size(); ++k) {
                PooledShot* s = pool[(static_cast<size_t>(fired) + k) % pool.size()];
                if (s->Flying()) continue;
                // Every third shot runs out of time inside the zone (8 steps: x from 3.7 to
                // 4.2) and owes it a leave; the others fly on into the wall.
                const float a = 0.5f * std::sin(static_cast<float>(fired) * 0.7f);
                const Vector3 muzzle = shooterObject.Position() + Vector3(0.2f, 1, 0);
                s->Fire(muzzle, Vector3(std::cos(a), 0, std::sin(a)) * 25.0f, fired % 3 != 0);
                ++fired;
                break;
            }
            for (size_t c = 0; c < crates.size(); ++c) {
                Rigidbody& crate = *crates[c];
                if ((frame + static_cast<int>(c) * 3) % 10 == 0) {
                    crate.SetIsKinematic(!crate.IsKinematic());
                    if (!crate.IsKinematic()) crate.SetVelocity({(frame / 10) % 2 == 0 ? 0.5f : -0.5f, 0, 0});
                }
                if ((frame + static_cast<int>(c)) % 7 == 0)
                    crate.SetCollisionDetectionMode(
                        static_cast<CollisionDetectionMode>((frame / 7 + static_cast<int>(c)) % 4));
            }
            if (frame % 25 == 0) pickup.SetEnabled(!pickup.Enabled());
            runtime.Frame(Step);
        }
    };

    // Warm-up: every pooled body has joined the world and been put back several times.
    allocations = 0;
    bulletAllocations = 0;
    counting = true;
    run(300);
    counting = false;
    const long warmUpAllocations = allocations.load() + bulletAllocations.load();
    const int firedBefore = fired;
    for (PooledShot* s : pool) ASSERT_GE(s->launches, 3);

    allocations = 0;
    bulletAllocations = 0;
    counting = true;
    run(600);
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_EQ(bulletAllocations.load(), 0);
    EXPECT_GT(warmUpAllocations, 0);  // the counters saw the bodies being made

    // The cycle did what a weapon does.
    EXPECT_GE(fired - firedBefore, 500);
    for (PooledShot* s : pool)
        if (s->Flying()) s->PutBack();
    runtime.Frame(Step);  // delivers the leaves owed by shots put back inside the zone
    int hits = 0, shooterHits = 0, enters = 0, exits = 0, missed = 0;
    for (PooledShot* s : pool) {
        hits += s->hits;
        shooterHits += s->shooterHits;
        enters += s->enters;
        exits += s->exits;
        missed += s->missed;
    }
    EXPECT_EQ(shooterHits, 0);
    EXPECT_EQ(missed, 0);           // every long-lived shot met the wall
    EXPECT_GT(hits, fired / 2);     // two in three, but for those still flying at the end
    EXPECT_GE(enters, fired - 20);  // all but the youngest crossed into the zone
    EXPECT_EQ(exits, enters);
    EXPECT_EQ(zoneTally->enters, enters);
    EXPECT_EQ(zoneTally->exits, exits);
    // Shooter, wall, zone and the crates (and the pickup when shown): the pool is all parked.
    EXPECT_EQ(world.BodyCount(), pickup.Enabled() ? 6u : 5u);
}

}  // namespace
