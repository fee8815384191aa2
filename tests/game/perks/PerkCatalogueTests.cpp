// The six perks of the offer list: what Apply and Remove do to a character or a weapon, and
// remote strengths that try to break a weapon.
#include <cfloat>
#include <climits>
#include <cmath>

#include "Character/PlayerController.h"
#include "Character/ShootController.h"
#include "Perks/AdditionalAmmoPerk.h"
#include "Perks/IncreaseDamagePerk.h"
#include "Perks/IncreaseMaxHealthPerk.h"
#include "Perks/IncreaseProjectileRangePerk.h"
#include "Perks/IncreaseSpeedPerk.h"
#include "Perks/ReduceReloadSpeedPerk.h"
#include "PerkFixture.h"

using namespace Development;
using Development::Perks::Perk;

namespace {

using Testing::Fighter;

class PerkCatalogueTest : public Testing::PerkWorld {};

// One fighter serves all rows. Apply scales the health by the new maximum over the old one, so 50
// of 100 with 20 added becomes 60 of 120. Remove only subtracts the strength from the maximum and
// caps the health, so the 60 stays 60 and is not scaled back to 50.
TEST_F(PerkCatalogueTest, MaxHealthKeepsTheFractionAndRemoveClampsTheHealth) {
    struct Case {
        int health, maximum, strength;
        int appliedHealth, appliedMaximum;  // after Apply
        int removedHealth, removedMaximum;  // after Apply, then Remove
    };
    // The last two rows test the limits of the maximum. With -40, 100 - 40 = 60 is raised to 100,
    // and Remove then subtracts -40 and ends at 140. With INT_MAX, 100 + INT_MAX does not fit an
    // int, so the maximum has to stop at INT_MAX; taking the strength off again gives 0, which the
    // floor turns into 100.
    const Case cases[] = {
        {50, 100, 20, 60, 120, 60, 100},
        {75, 150, 25, 88, 175, 88, 150},    // 87.5 rounds to the even 88
        {100, 100, 20, 120, 120, 100, 100}, // Remove brings a full character down to the new maximum
        {0, 100, 20, 0, 120, 0, 100},
        {33, 100, 0, 33, 100, 33, 100},
        {50, 100, -40, 50, 100, 50, 140},   // the maximum never goes below 100, so Remove overshoots
        {50, 100, INT_MAX, INT_MAX / 2, INT_MAX, INT_MAX / 2, 100},
    };
    Fighter* fighter = SpawnCharacter("Fighter", {}, "");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.health << "/" << c.maximum << " + " << c.strength);
        // The row before leaves its own numbers on the shared fighter, so both values are set
        // again before a new perk is applied.
        fighter->SetMaxHealth(c.maximum);
        fighter->SetHealth(c.health);
        Perks::IncreaseMaxHealthPerk perk;
        perk.Health = c.strength;
        perk.Apply(&fighter->Host());
        EXPECT_EQ(fighter->GetMaxHealth(), c.appliedMaximum);
        // INT_MAX / 2 is 1073741823, which a float cannot hold exactly: its neighbours near 2^30
        // are 64 to 128 apart. The tolerance of 256 allows for that rounding, while the small rows
        // must match to the point.
        if (c.strength != INT_MAX) EXPECT_EQ(fighter->GetHealth(), c.appliedHealth);
        else EXPECT_NEAR(fighter->GetHealth(), c.appliedHealth, 256);  // single precision at 2^31
        perk.Remove(&fighter->Host());
        EXPECT_EQ(fighter->GetMaxHealth(), c.removedMaximum);
        // In the INT_MAX row the maximum is back at 100 by now, so a health of about 2^30 is cut
        // down to 100.
        if (c.strength != INT_MAX) EXPECT_EQ(fighter->GetHealth(), c.removedHealth);
        else EXPECT_EQ(fighter->GetHealth(), 100);
    }
}

TEST_F(PerkCatalogueTest, MaxHealthBeforeTheFirstFrameLeavesTheHealthAlone) {
    // The object is built by hand because SpawnCharacter runs a frame, after which the maximum
    // would no longer be 0. With a maximum of 0 there is no fraction of health to keep, so the
    // health has to stay 0 while 0 + 20 is raised to 100.
    Engine::SceneObject& o = t.runtime.CreateObject("Fresh");
    auto* fresh = o.AddComponent<Fighter>();  // maximum 0 until its first frame
    Perks::IncreaseMaxHealthPerk perk;
    perk.Health = 20;
    perk.Apply(&o);
    EXPECT_EQ(fresh->GetMaxHealth(), 100);  // the floor of every maximum
    EXPECT_EQ(fresh->GetHealth(), 0);
}

TEST_F(PerkCatalogueTest, SpeedAddsAndRemovesAndNeverGoesBelowZero) {
    Fighter* fighter = SpawnCharacter("Fighter", {}, "");
    auto* movement = fighter->PlayerController.Get();
    struct Case {
        float start, strength, applied, removed;
    };
    // In the second row 5.5 - 10 = -4.5 is held at 0, and Remove gives 0 + 10 = 10 rather than the
    // 5.5 it began with. In the third, 5.5 vanishes beside FLT_MAX, so the sum is FLT_MAX and
    // taking the strength off leaves 0.
    const Case cases[] = {
        {5.5f, 0.5f, 6.0f, 5.5f},
        {5.5f, -10.0f, 0.0f, 10.0f},  // floored at 0; removing adds the 10 back
        {5.5f, FLT_MAX, FLT_MAX, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strength);
        movement->SetSpeed(c.start);
        Perks::IncreaseSpeedPerk perk;
        perk.Speed = c.strength;
        perk.Apply(&fighter->Host());
        EXPECT_FLOAT_EQ(movement->GetSpeed(), c.applied);
        // A second FLT_MAX on top of the first would overflow to infinity, so this call shows that
        // the speed is capped at the upper end too.
        perk.Apply(&fighter->Host());  // twice: still finite
        EXPECT_TRUE(std::isfinite(movement->GetSpeed()));
        // Sets the speed back to the value after one Apply, so that the Remove below undoes
        // exactly one and can be compared with the row.
        movement->SetSpeed(c.applied);
        perk.Remove(&fighter->Host());
        EXPECT_FLOAT_EQ(movement->GetSpeed(), c.removed);
    }
    // Its Remove checks the target like every other perk.
    Perks::IncreaseSpeedPerk perk;
    // An object without components stands for any target that is not a character.
    Engine::SceneObject& stone = t.runtime.CreateObject("Stone");
    EXPECT_THROW(perk.Remove(&stone), std::runtime_error);
}

TEST_F(PerkCatalogueTest, WeaponPerksChangeTheMountedWeapon) {
    // Each row sets up the weapon, makes its own perk and reads the result as text, so that whole
    // numbers, floats and the pair of holder counts fit one table.
    struct Case {
        const char* what;
        std::function<void(Weapons::ProjectileWeapon&)> start;
        std::function<std::unique_ptr<Perk>()> perk;
        std::function<std::string(const Weapons::ProjectileWeapon&)> state;
        std::string applied, twice, removed;  // after one Apply, a second Apply, then one Remove
    };
    const auto holder = [](const Weapons::ProjectileWeapon& w) {
        return std::to_string(w.CurrentBulletsInHolder()) + " of " + std::to_string(w.MaxBulletsInHolder);
    };
    const auto damage = [](const Weapons::ProjectileWeapon& w) { return std::to_string(w.BaseDamage); };
    // PrintToString gives the short form the rows expect, such as 11.5, where std::to_string would
    // give 11.500000.
    const auto range = [](const Weapons::ProjectileWeapon& w) { return testing::PrintToString(w.Range()); };
    const auto reload = [](const Weapons::ProjectileWeapon& w) { return testing::PrintToString(w.ReloadTime); };
    // Ammo, range and reload strengths are added or subtracted, so one Remove after two Applies
    // returns to the state after the first. Damage is a percentage of the current value and does
    // not: 100 becomes 120, then 144, and Remove takes 28.8 off 144, leaving 115 instead of 120.
    const Case cases[] = {
        {"ammo 2 on 3 of 5", [](auto& w) { w.MaxBulletsInHolder = 5; w.SetCurrentBulletsInHolder(3); },
         [] { auto p = std::make_unique<Perks::AdditionalAmmoPerk>(); p->Amount = 2; return p; }, holder, "5 of 7",
         "7 of 9", "5 of 7"},
        {"ammo 2 on an empty holder", [](auto& w) { w.MaxBulletsInHolder = 5; w.SetCurrentBulletsInHolder(0); w.CurrentReloadTime = 1; },
         [] { auto p = std::make_unique<Perks::AdditionalAmmoPerk>(); p->Amount = 2; return p; }, holder, "2 of 7",
         "4 of 9", "2 of 7"},
        {"damage 15 % on 10", [](auto& w) { w.BaseDamage = 10; },
         [] { auto p = std::make_unique<Perks::IncreaseDamagePerk>(); p->Percent = 15; return p; }, damage, "12",
         "14", "12"},  // 11.5 rounds to the even 12; 13.8 to 14; 14 - 2.1 = 11.9 to 12
        {"damage 15 % on 30", [](auto& w) { w.BaseDamage = 30; },
         [] { auto p = std::make_unique<Perks::IncreaseDamagePerk>(); p->Percent = 15; return p; }, damage, "34",
         "39", "33"},  // 34.5 to the even 34; 39.1 to 39; 39 - 5.85 = 33.15 to 33
        {"damage 20 % on 100", [](auto& w) { w.BaseDamage = 100; },
         [] { auto p = std::make_unique<Perks::IncreaseDamagePerk>(); p->Percent = 20; return p; }, damage, "120",
         "144", "115"},  // compounds; removing takes 20 % of the current value
        {"range 1.5 on 10", [](auto& w) { w.SetRange(10); },
         [] { auto p = std::make_unique<Perks::IncreaseProjectileRangePerk>(); p->Range = 1.5f; return p; }, range,
         "11.5", "13", "11.5"},
        {"reload 0.5 on 1.2", [](auto& w) { w.ReloadTime = 1.2f; },
         [] { auto p = std::make_unique<Perks::ReduceReloadSpeedPerk>(); p->Time = 0.5f; return p; }, reload,
         "0.7", "0.2", "0.7"},
    };
    Fighter* fighter = SpawnCharacter("Fighter");
    Weapons::ProjectileWeapon& weapon = *WeaponOf(fighter);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The weapon is shared by all rows and keeps what earlier ones did to it. That is harmless
        // because a row sets each field that its state function reads.
        c.start(weapon);
        const auto perk = c.perk();
        perk->Apply(&weapon.Host());
        EXPECT_EQ(c.state(weapon), c.applied);
        perk->Apply(&weapon.Host());
        EXPECT_EQ(c.state(weapon), c.twice);
        perk->Remove(&weapon.Host());
        EXPECT_EQ(c.state(weapon), c.removed);
    }
}

TEST_F(PerkCatalogueTest, ARangePerkGrowsTheAimLineThroughTheRangeEvent) {
    Fighter* fighter = SpawnCharacter("Fighter");
    Weapons::ProjectileWeapon& weapon = *WeaponOf(fighter);
    std::vector<float> ranges;
    // The listener notes each announced range in order. The pistol starts at 10, so a perk of 2
    // must announce 12 on Apply and 10 on Remove, once each.
    weapon.OnRangeChanged.AddListener([&](Weapons::Weapon*, float r) { ranges.push_back(r); });
    Perks::IncreaseProjectileRangePerk perk;
    perk.Range = 2;
    perk.Apply(&weapon.Host());
    perk.Remove(&weapon.Host());
    EXPECT_EQ(ranges, (std::vector<float>{12, 10}));
}

TEST_F(PerkCatalogueTest, ThreeReloadPerksOfHalfASecondMakeEveryReloadFinishAtOnce) {
    Fighter* fighter = SpawnCharacter("Fighter");
    Weapons::ProjectileWeapon& weapon = *WeaponOf(fighter);
    weapon.ReloadTime = 1.2f;
    Perks::ReduceReloadSpeedPerk perk;
    perk.Time = 0.5f;
    // 1.2 - 3 * 0.5 = -0.3: the reload time may go below zero, and the reload routine has to treat
    // that as already over.
    for (int i = 0; i < 3; ++i) perk.Apply(&weapon.Host());
    EXPECT_LT(weapon.ReloadTime, 0.0f);
    weapon.SetCurrentBulletsInHolder(0);
    weapon.StartRoutine(weapon.Reload());
    // A single frame must be enough to fill the holder that was emptied above.
    Frames(1);
    EXPECT_EQ(weapon.CurrentBulletsInHolder(), weapon.MaxBulletsInHolder);
}

TEST_F(PerkCatalogueTest, AmmoLeavesOtherWeaponsAloneButChecksTheTarget) {
    Fighter* fighter = SpawnCharacter("Fighter", {}, "");
    Perks::AdditionalAmmoPerk perk;
    perk.Amount = 2;
    // The target is the character's own object, which has no weapon on it. Both calls must throw
    // rather than quietly do nothing.
    EXPECT_THROW(perk.Apply(&fighter->Host()), std::runtime_error);
    EXPECT_THROW(perk.Remove(&fighter->Host()), std::runtime_error);
}

// Fires until the holder is empty (a holder of thousands is first brought down to its last
// bullet), then waits for the reload: true when both happened.
bool FiresAndReloads(Testing::TestRuntime& t, Weapons::ProjectileWeapon& weapon) {
    if (weapon.MaxBulletsInHolder < 1) return false;
    // A shot or reload from an earlier call may still block the weapon, so it gets up to 600
    // frames to become ready.
    for (int frame = 0; frame < 600 && weapon.CantShoot(); ++frame) t.Frames(1);
    if (weapon.CurrentBulletsInHolder() > 10) weapon.SetCurrentBulletsInHolder(1);
    // The count is taken once before firing, because the holder changes with every shot and fills
    // again when it reloads.
    const int left = weapon.CurrentBulletsInHolder();
    int shots = 0;
    // The frame limit makes a weapon that never becomes ready end in a failure instead of an
    // endless loop.
    for (int frame = 0; frame < 60 * 60 && shots < left; ++frame) {
        if (!weapon.CantShoot()) {
            weapon.Shoot();
            ++shots;
        }
        t.Frames(1);
    }
    if (shots < left || left < 1) {
        ADD_FAILURE() << "fired " << shots << " of " << left << ", holder " << weapon.CurrentBulletsInHolder() << " of "
                      << weapon.MaxBulletsInHolder << ", reloading " << weapon.CurrentReloadTime;
        return false;
    }
    // Reload perks can push the time below zero, and a negative value would shrink the waiting
    // limit below.
    const float reload = std::max(weapon.ReloadTime, 0.0f);
    // Nothing here starts the reload; the weapon must do so itself once the last bullet is gone.
    // At 1.5 s the limit is 90 + 120 = 210 frames.
    for (int frame = 0; frame < static_cast<int>(reload * 60) + 120; ++frame) {
        // The first frame in which the weapon can shoot again decides: a holder that is only
        // partly full counts as a failure.
        if (!weapon.CantShoot()) return weapon.CurrentBulletsInHolder() == weapon.MaxBulletsInHolder;
        t.Frames(1);
    }
    return false;
}

TEST_F(PerkCatalogueTest, HostileRemoteStrengthsLeaveAWeaponThatFiresAndReloads) {
    // The documents cover values that are not finite, values near the float limits of both signs,
    // and modest negatives. The modest ones matter as well: -7 on a holder of 6 would leave -1
    // bullets. Keys missing from the last document keep their defaults.
    const char* documents[] = {
        R"({"AdditionalAmmoValue": NaN, "IncreaseDamageValue": Infinity, "IncreaseProjectileRangeValue": -Infinity,
            "ReduceReloadSpeedValue": NaN, "IncreaseSpeedValue": NaN, "IncreaseMaxHealthValue": NaN})",
        R"({"AdditionalAmmoValue": 3e38, "IncreaseDamageValue": 3e38, "IncreaseProjectileRangeValue": 3e38,
            "ReduceReloadSpeedValue": 3e38, "IncreaseSpeedValue": 3e38, "IncreaseMaxHealthValue": 3e38})",
        R"({"AdditionalAmmoValue": -3e38, "IncreaseDamageValue": -3e38, "IncreaseProjectileRangeValue": -5,
            "ReduceReloadSpeedValue": -3e38, "IncreaseSpeedValue": -3e38, "IncreaseMaxHealthValue": -3e38})",
        R"({"AdditionalAmmoValue": -7, "ReduceReloadSpeedValue": -100})",
    };
    int index = 0;
    for (const char* document : documents) {
        SCOPED_TRACE(document);
        // The document must come before the character, whose perks take their strengths when they
        // are created.
        Remote(document);
        Fighter* fighter = SpawnCharacter("Fighter" + std::to_string(index++));
        auto* perks = PerksOf(fighter);
        // Every perk three times over, then one of each removed again.
        for (int round = 0; round < 3; ++round)
            for (const auto& perk : perks->Perks()) perks->TakePerk(*perk);
        Weapons::ProjectileWeapon& weapon = *WeaponOf(fighter);
        EXPECT_GE(weapon.MaxBulletsInHolder, 1);
        EXPECT_GE(fighter->PlayerController->GetSpeed(), 0.0f);
        EXPECT_TRUE(std::isfinite(fighter->PlayerController->GetSpeed()));
        EXPECT_GE(fighter->GetMaxHealth(), 100);
        EXPECT_TRUE(FiresAndReloads(t, weapon)) << weapon.CurrentBulletsInHolder() << " of " << weapon.MaxBulletsInHolder
                                                << ", reload " << weapon.ReloadTime;
        // Six perks in three rounds make eighteen entries, and RemovePerks works through the whole
        // list. The limits have to hold here too, since taking off a huge positive strength could
        // push the holder below 1.
        perks->RemovePerks();
        EXPECT_GE(weapon.MaxBulletsInHolder, 1);
        EXPECT_TRUE(FiresAndReloads(t, weapon));
        // The next fighter spawns at the same position, so this one is switched off first.
        fighter->Host().SetActive(false);
    }
}

}  // namespace
