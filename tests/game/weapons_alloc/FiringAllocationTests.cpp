// Continuous fire creates no objects and allocates nothing once warmed up.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>

#include "WeaponFixture.h"
#include "Weapons/IShooter.h"

#include "support/AllocationCounter.h"  // counts this program's allocations

namespace {

using Development::Weapons::ProjectileWeapon;

class FiringAllocationTest : public Testing::WeaponWorld {};

TEST_F(FiringAllocationTest, AMinuteOfFireByEightWeaponsAllocatesNothing) {
    const char* guns[] = {"TestWeapons\\Pistol", "TestWeapons\\Fan", "TestWeapons\\Quad"};
    std::vector<ProjectileWeapon*> weapons;
    for (int i = 0; i < 8; ++i) {
        const float a = static_cast<float>(i) * 45.0f;
        const float rad = a * 3.14159265f / 180.0f;
        auto* c = SpawnCharacter(fmt::format("c{}", i), {3 * std::sin(rad), 0, 3 * std::cos(rad)});
        c->Host().SetRotation(Engine::Quaternion::Euler(0, a, 0));  // facing outward
        weapons.push_back(Arm(c, guns[i % 3]));
        // A wall out there for every lane of fire, so hits are part of the cycle.
        Engine::SceneObject& wall = Wall({6 * std::sin(rad), 1, 6 * std::cos(rad)}, {5, 2, 0.5f});
        wall.SetRotation(Engine::Quaternion::Euler(0, a, 0));
    }
    auto fire = [&](int frames) {
        for (int f = 0; f < frames; ++f) {
            for (ProjectileWeapon* w : weapons) {
                if (w->CantShoot()) continue;
                w->Shooter()->SetIsShooting(true);
                w->Shoot();
            }
            t.Frames(1);
        }
    };
    fire(60 * 10);  // warm up: pools, free lists and vectors reach their working sizes
    const size_t objects = t.runtime.LiveObjectCount();
    int shotsBefore = 0;
    for (ProjectileWeapon* w : weapons) shotsBefore += w->TotalDamage();
    ASSERT_TRUE(AllocationCounter::Works());
    AllocationCounter::Start();
    fire(60 * 60);
    const size_t allocated = AllocationCounter::Stop();
    int shotsAfter = 0;
    for (ProjectileWeapon* w : weapons) shotsAfter += w->TotalDamage();
    EXPECT_GT(shotsAfter, shotsBefore);  // they really kept hitting the walls
    EXPECT_EQ(t.runtime.LiveObjectCount(), objects);
    EXPECT_EQ(allocated, 0u);
}

}  // namespace
