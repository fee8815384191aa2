// Firing patterns: consecutive bursts with companions, fans of lanes, slots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "WeaponFixture.h"
#include "Weapons/MultipleConsecutiveShooter.h"
#include "Weapons/MultipleRowsShooter.h"
#include "engine/physics/Rigidbody.h"

using namespace Development;
using Weapons::ProjectileWeapon;

namespace {

// Heading of a flying projectile in degrees, positive to the right of +z.
float Heading(Weapons::Projectile* p) {
    // x goes in first so that +z reads as 0 and +x as 90; the factor turns radians into degrees.
    // Height is left out, so only the horizontal direction counts.
    const Engine::Vector3 v = p->Body()->Velocity();
    return std::atan2(v.x, v.z) * 57.29578f;
}

// Whole degrees let a test compare against exact lists: a lane that drifts to 9.8 still reads 10.
// Sorting removes the order in which the pool happens to hold its projectiles.
std::vector<float> SortedHeadings(const std::vector<Weapons::Projectile*>& flying) {
    std::vector<float> h;
    for (auto* p : flying) {
        const float d = std::round(Heading(p));
        h.push_back(d <= -180.0f ? 180.0f : d);  // straight back is 180 whichever side it leans
    }
    std::sort(h.begin(), h.end());
    return h;
}

class ShooterTest : public Testing::WeaponWorld {};

struct FanCase {
    int countAtSetUp;
    int countAtShot;
    float angle;
    std::vector<float> headings;
};

class FanTest : public ShooterTest, public ::testing::WithParamInterface<FanCase> {};

// The first count is in place before the frame that binds the shooter, the second only after it,
// so the two can differ. Counts of 3 and 4 start at -(count / 2) * angle in whole division: 4 at
// 10 degrees starts at -20. In the case {3, 4, 10} the start stays at -10, as for three, and the
// fourth projectile takes the next lane at 20. Two at set-up both go straight ahead.
TEST_P(FanTest, LanesFollowTheCountAtSetUp) {
    const FanCase& c = GetParam();
    ProjectileWeapon* w = Arm(SpawnCharacter("a", {}), "TestWeapons\\Fan");
    w->SetProjectileCount(c.countAtSetUp);
    w->Host().GetComponent<Weapons::MultipleRowsShooter>()->Angle = c.angle;
    t.Frames(1);  // the shooter is bound here
    w->SetProjectileCount(c.countAtShot);
    w->Shoot();
    t.Frames(2);
    EXPECT_EQ(SortedHeadings(Flying(w)), c.headings);
}

INSTANTIATE_TEST_SUITE_P(Cases, FanTest,
                         ::testing::Values(FanCase{3, 3, 15, {-15, 0, 15}}, FanCase{4, 4, 10, {-20, -10, 0, 10}},
                                           FanCase{3, 4, 10, {-10, 0, 10, 20}}, FanCase{2, 2, 10, {0, 0}},
                                           FanCase{1, 1, 10, {0}}));

TEST_F(ShooterTest, SlotsLaunchFromWhereTheyHoldTheProjectiles) {
    ProjectileWeapon* w = Arm(SpawnCharacter("a", {}), "TestWeapons\\Quad");
    t.Frames(1);
    std::vector<Engine::Vector3> slots;
    for (const auto& s : w->ProjectileSlots) slots.push_back(s->Position());
    // Seated and waiting, one per slot.
    for (size_t i = 0; i < slots.size(); ++i) {
        const Engine::Vector3 seated = w->ProjectileSlots[i]->Child(0)->Position();
        EXPECT_NEAR(Engine::Vector3::Distance(seated, slots[i]), 0.0f, 1e-4);
    }
    // The last bullet: the shooting controller marks the burst before every shot.
    w->SetCurrentBulletsInHolder(1);
    w->Shooter()->SetIsShooting(true);
    w->Shoot();
    t.Frames(1);
    auto flying = Flying(w);
    ASSERT_EQ(flying.size(), 4u);
    const Engine::Vector3 barrel = w->GetBarrel()->Position();
    for (auto* p : flying) {
        float nearest = 1e9f;
        for (const auto& s : slots) nearest = std::min(nearest, Engine::Vector3::Distance(p->Host().Position(), s));
        EXPECT_LT(nearest, 0.7f);  // one frame of flight from its slot
        EXPECT_GT(Engine::Vector3::Distance(p->Host().Position(), barrel), 0.05f);
    }
    // Slots stay empty while reloading.
    EXPECT_GT(w->CurrentReloadTime, 0.0f);
    // 31 frames after the shot is about 0.52 s, well inside the 1.5 s reload; the further 62 make
    // 93 frames or 1.55 s, just past it, when each slot must hold one projectile again.
    t.Frames(30);
    for (const auto& s : w->ProjectileSlots) EXPECT_EQ(s->ChildCount(), 0u);
    t.Frames(62);
    for (const auto& s : w->ProjectileSlots) EXPECT_EQ(s->ChildCount(), 1u);
}

TEST_F(ShooterTest, AConsecutiveBurstFiresItsVolleysOneByOne) {
    ProjectileWeapon* w = Arm(SpawnCharacter("a", {}), "TestWeapons\\Pistol");
    auto* shooter = w->Host().GetComponent<Weapons::MultipleConsecutiveShooter>();
    shooter->Shots = 2;
    shooter->DelayBetweenProjectiles = 0.1f;
    shooter->DelayBetweenShots = 0.3f;
    w->SetProjectileCount(3);
    t.Frames(1);
    int volleys = 0;
    w->OnShoot.AddListener([&](Weapons::Weapon*) { ++volleys; });
    int launched = 0;
    for (const auto& p : w->Pool()->GetPool())
        p->OnHit.AddListener([](Engine::SceneObject*, const Weapons::ProjectileContact&) {});
    w->Shoot();
    int frames = 0;
    int lastFlying = 0;
    while (shooter->IsShooting() && frames < 200) {
        t.Frames(1);
        ++frames;
        const int now = static_cast<int>(Flying(w).size());
        // Only a rise adds to the total. Projectiles from the first volley run out of range after
        // about half a second, while the burst is still going, and that fall just lowers the
        // baseline for the next rise.
        if (now > lastFlying) launched += now - lastFlying;
        lastFlying = now;
    }
    EXPECT_EQ(volleys, 2);
    EXPECT_EQ(launched, 6);
    // 2 x (one frame + 0.3 s of spacing + 0.3 s of pause) = about 1.23 s.
    EXPECT_NEAR(frames / 60.0, 2 * (1.0 / 60 + 0.3 + 0.3), 0.08);
}

TEST_F(ShooterTest, CompanionsComeWithEveryProjectile) {
    ProjectileWeapon* w = Arm(SpawnCharacter("a", {}), "TestWeapons\\Pistol");
    t.Frames(1);
    w->SideShot = true;
    w->BackShot = true;
    w->Shoot();
    t.Frames(3);
    // One shot gives four projectiles: the forward one, a pair from SideShot at -90 and 90, and
    // one from BackShot at 180.
    EXPECT_EQ(SortedHeadings(Flying(w)), (std::vector<float>{-90, 0, 90, 180}));
}

TEST_F(ShooterTest, TheOneByOnePerkDoublesTheVolleys) {
    ProjectileWeapon* w = Arm(SpawnCharacter("a", {}), "TestWeapons\\Fan");
    t.Frames(1);
    auto* shooter = w->Host().GetComponent<Weapons::MultipleRowsShooter>();
    // One call to Shoot must run both volleys, and OnShoot is raised for each volley rather than
    // for the call. Thirty frames are enough for the burst to end.
    shooter->Shots += 1;
    int volleys = 0;
    w->OnShoot.AddListener([&](Weapons::Weapon*) { ++volleys; });
    w->Shoot();
    t.Frames(30);
    EXPECT_EQ(volleys, 2);
    EXPECT_FALSE(shooter->IsShooting());
}

}  // namespace
