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

}  // namespace
