// The weapons played headless against a character-sized target: time to kill 100 health close
// up and at each weapon's engagement distance, damage per second over a long fight (reloads
// included), and how far each weapon really reaches. The table is printed; the tests hold the
// balance to its design: every weapon kills in about 0.8 to 2 s where it is meant to fight, and
// no weapon is plainly better than another on every count.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <deque>

#include "ContentFixture.h"
#include "Weapons/IShooter.h"

using namespace Development;
using Weapons::ProjectileWeapon;

namespace {

constexpr float FrameTime = 1.0f / 60.0f;
constexpr int TargetHealth = 100;  // a character's base health
constexpr float CloseDistance = 3.0f;
// Where a weapon is meant to fight, as a part of its range.
constexpr float EngagementShare = 0.7f;

struct Measured {
    std::string name;
    float range = 0;
    float closeTimeToKill = 0;
    float engagementDistance = 0;
    float engagementTimeToKill = 0;
    float damagePerSecond = 0;  // at the engagement distance, over a long fight
    float reach = 0;            // farthest target distance at which a shot still lands
};

class BalanceTest : public Testing::ContentWorld {
protected:
    // A shooter at the origin of its own lane, facing +z, and a target `distance` ahead.
    struct Duel {
        Engine::SceneObject* shooter = nullptr;
        Engine::SceneObject* target = nullptr;
        ProjectileWeapon* weapon = nullptr;
        int damage = 0;
    };

    Duel Start(const std::string& file, float distance) {
        lane += 40;  // far from the last duel's projectiles
        Duel d;
        d.shooter = &Body("shooter", {lane, 0, 0});
        d.target = &Body("target", {lane, 0, distance});
        d.weapon = Arm(*d.shooter, file);
        t.Frames(1);
        Duel* self = &duels.emplace_back(d);
        d.weapon->OnHit.AddListener([self](Weapons::Weapon* weapon, Engine::SceneObject* target, Engine::Vector3) {
            // As the shooting controller does it: one damage read per hit on a character.
            if (target == self->target) self->damage += weapon->GetDamage();
        });
        return d;
    }
    void End() {
        for (Duel& d : duels) {
            t.runtime.Destroy(*d.shooter);
            t.runtime.Destroy(*d.target);
        }
        duels.clear();
        t.Frames(1);
    }

    // The trigger held as the shooting controller holds it: a shot is asked for when the
    // weapon can shoot and leaves one frame later.
    void Hold(ProjectileWeapon* weapon) {
        if (pending) weapon->Shoot();
        pending = false;
        if (!weapon->CantShoot()) {
            weapon->Shooter()->SetIsShooting(true);
            pending = true;
        }
        t.Frames(1);
    }

    // Seconds from the first shot until the target has taken 100; `limit` when it never does.
    float TimeToKill(const std::string& file, float distance, float limit = 6.0f) {
        Start(file, distance);
        const Duel& d = duels.back();
        pending = false;
        float time = -FrameTime;  // the first frame only asks for the shot
        while (d.damage < TargetHealth && time < limit) {
            Hold(d.weapon);
            time += FrameTime;
        }
        End();
        return std::min(time, limit);
    }

    float DamagePerSecond(const std::string& file, float distance, float seconds) {
        Start(file, distance);
        const Duel& d = duels.back();
        pending = false;
        const int frames = static_cast<int>(seconds / FrameTime);
        for (int i = 0; i < frames; ++i) Hold(d.weapon);
        const float dps = static_cast<float>(d.damage) / seconds;
        End();
        return dps;
    }

    // One shot at a target at each distance; the farthest that is hit.
    float Reach(const std::string& file, float range) {
        float reach = 0;
        for (float distance = range - 2.0f; distance <= range + 3.0f; distance += 0.5f) {
            Start(file, distance);
            const Duel& d = duels.back();
            d.weapon->Shooter()->SetIsShooting(true);
            d.weapon->Shoot();
            for (int i = 0; i < 120 && (d.weapon->Shooter()->IsShooting() || !Flying(d.weapon).empty()); ++i) t.Frames(1);
            if (d.damage > 0) reach = distance;
            End();
        }
        return reach;
    }

    Measured Measure(const std::string& file) {
        Measured m;
        {
            Duel probe = Start(file, 100);
            m.name = probe.weapon->Name;
            m.range = probe.weapon->Range();
            End();
        }
        m.engagementDistance = std::max(CloseDistance, EngagementShare * m.range);
        m.closeTimeToKill = TimeToKill(file, CloseDistance);
        m.engagementTimeToKill = TimeToKill(file, m.engagementDistance);
        m.damagePerSecond = DamagePerSecond(file, m.engagementDistance, 8.0f);
        m.reach = Reach(file, m.range);
        return m;
    }

    float lane = 0;
    bool pending = false;
    std::deque<Duel> duels;
};

// Better or equal on every count, better on one.
bool Dominates(const Measured& a, const Measured& b) {
    const bool noWorse = a.closeTimeToKill <= b.closeTimeToKill && a.engagementTimeToKill <= b.engagementTimeToKill &&
                         a.damagePerSecond >= b.damagePerSecond && a.reach >= b.reach;
    const bool better = a.closeTimeToKill < b.closeTimeToKill || a.engagementTimeToKill < b.engagementTimeToKill ||
                        a.damagePerSecond > b.damagePerSecond || a.reach > b.reach;
    return noWorse && better;
}

TEST_F(BalanceTest, EveryWeaponKillsInTimeWhereItFightsAndNoneIsPlainlyBest) {
    std::vector<Measured> table;
    for (const std::string& file : Testing::WeaponTemplates()) table.push_back(Measure(file));

    std::printf("\n%-10s %6s %6s %9s %9s %9s %7s\n", "weapon", "range", "reach", "TTK@3", "engage@", "TTK", "DPS");
    for (const Measured& m : table)
        std::printf("%-10s %6.1f %6.1f %8.2fs %8.1fu %8.2fs %7.1f\n", m.name.c_str(), m.range, m.reach,
                    m.closeTimeToKill, m.engagementDistance, m.engagementTimeToKill, m.damagePerSecond);

    for (const Measured& m : table) {
        SCOPED_TRACE(m.name);
        EXPECT_GE(m.engagementTimeToKill, 0.8f) << "kills too fast to react to";
        EXPECT_LE(m.engagementTimeToKill, 2.0f) << "too weak where it is meant to fight";
        EXPECT_LE(m.closeTimeToKill, 2.0f);
        // Projectiles live Range / speed seconds from the muzzle, a step in front of the shooter.
        EXPECT_GE(m.reach, m.range - 0.5f);
        EXPECT_LE(m.reach, m.range + 2.0f);
        EXPECT_GT(m.damagePerSecond, 25.0f);
    }
    for (const Measured& a : table)
        for (const Measured& b : table)
            EXPECT_FALSE(Dominates(a, b)) << a.name << " is at least as good as " << b.name << " on every count";
}

}  // namespace
