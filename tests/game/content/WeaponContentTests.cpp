// The seven weapon templates of data/Resources/Weapons: complete, known to the repositories,
// shooting from their muzzles with a flash, landing with an impact where they hit; the
// Quadzooka's four rockets wait in and leave from its four tubes.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "ContentFixture.h"
#include "Environment/DisableAfterTime.h"
#include "Environment/Transparency.h"
#include "Weapons/IShooter.h"
#include "Weapons/MultipleConsecutiveShooter.h"
#include "Weapons/MultipleRowsShooter.h"
#include "Weapons/MuzzleFlash.h"
#include "Weapons/ProjectileImpact.h"
#include "Weapons/Repositories/WeaponRepositories.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleBurst.h"

using namespace Development;
using Weapons::ProjectileWeapon;

namespace {

enum class Pattern { Consecutive, Rows };

struct WeaponCase {
    const char* file;
    const char* name;  // display name, as the repositories know it
    Pattern pattern;
    int projectiles;  // per volley
    int slots;
    bool piercing;
};

// What each weapon is meant to be: its firing pattern and what it throws.
const WeaponCase Cases[] = {
    {"Weapons\\BigBoy", "Big Boy", Pattern::Consecutive, 1, 0, false},
    {"Weapons\\Coach", "Coach", Pattern::Rows, 5, 0, false},
    {"Weapons\\Quadzooka", "Quadzooka", Pattern::Rows, 4, 4, false},
    {"Weapons\\Siege", "Siege", Pattern::Consecutive, 1, 1, true},
    {"Weapons\\Tesla", "Tesla", Pattern::Rows, 3, 0, false},
    {"Weapons\\Typer", "Typer", Pattern::Consecutive, 3, 0, false},
    {"Weapons\\Wesson", "Wesson", Pattern::Consecutive, 1, 0, false},
};

Weapons::IShooter* ShooterOf(const Engine::SceneObject& o) {
    for (size_t i = 0; i < o.ComponentCount(); ++i)
        if (auto* s = dynamic_cast<Weapons::IShooter*>(o.ComponentAt(i))) return s;
    return nullptr;
}

class WeaponContentTest : public Testing::ContentWorld {};

TEST_F(WeaponContentTest, TheWeaponFolderHoldsTheSevenKnownWeapons) {
    std::set<std::string> names;
    for (Engine::SceneObject* t : this->t.runtime.Resources().LoadAllTemplates("Weapons")) {
        auto* weapon = t->GetComponent<Weapons::Weapon>();
        ASSERT_NE(weapon, nullptr) << t->Name() << " is in the weapon folder but is no weapon";
        EXPECT_TRUE(names.insert(weapon->Name).second) << "two weapons are called " << weapon->Name;
    }
    std::set<std::string> known;
    for (const auto& w : Weapons::Repositories::KnownWeapons) known.insert(w.name);
    EXPECT_EQ(names, known);
}

TEST_F(WeaponContentTest, EveryWeaponTemplateIsComplete) {
    for (const WeaponCase& c : Cases) {
        SCOPED_TRACE(c.file);
        Engine::SceneObject& t = this->t.runtime.Resources().RequireTemplate(c.file);
        auto* weapon = t.GetComponent<ProjectileWeapon>();
        ASSERT_NE(weapon, nullptr);
        EXPECT_EQ(weapon->Name, c.name);
        EXPECT_GE(weapon->MaxBulletsCount, 30);  // at least the biggest holder, so the spare count is not negative
        EXPECT_GE(weapon->Crit, 1.0f);

        // Muzzle point and flash inside the model.
        ASSERT_TRUE(weapon->barrel);
        EXPECT_TRUE(weapon->barrel->IsChildOf(t));
        EXPECT_GT(weapon->barrel->Position().z, 0.4f) << "the muzzle sits at the front of the weapon";
        auto flashes = t.GetComponentsInChildren<Weapons::MuzzleFlash>(true);
        ASSERT_EQ(flashes.size(), 1u);
        EXPECT_NE(flashes[0]->Host().GetComponent<Engine::ParticleBurst>(), nullptr);
        EXPECT_LT(Engine::Vector3::Distance(flashes[0]->Host().Position(), weapon->barrel->Position()), 0.05f);

        // The pattern.
        Weapons::IShooter* shooter = ShooterOf(t);
        ASSERT_NE(shooter, nullptr);
        if (c.pattern == Pattern::Rows)
            EXPECT_NE(dynamic_cast<Weapons::MultipleRowsShooter*>(shooter), nullptr);
        else
            EXPECT_NE(dynamic_cast<Weapons::MultipleConsecutiveShooter*>(shooter), nullptr);
        EXPECT_EQ(weapon->GetProjectileCount(), c.projectiles);
        ASSERT_EQ(weapon->ProjectileSlots.size(), static_cast<size_t>(c.slots));
        for (const auto& slot : weapon->ProjectileSlots) {
            ASSERT_TRUE(slot);
            EXPECT_TRUE(slot->IsChildOf(t));
        }

        // A model of several shapes that fades as one with the weapon's fade component.
        ASSERT_NE(t.GetComponent<Environment::Transparency>(), nullptr);
        auto renderers = t.GetComponentsInChildren<Engine::MeshRenderer>(true);
        ASSERT_GE(renderers.size(), 4u);
        Engine::MeshRenderer* root = t.GetComponent<Engine::MeshRenderer>();
        ASSERT_NE(root, nullptr) << "the fade component drives the root renderer";
        for (Engine::MeshRenderer* r : renderers) {
            if (r == root) continue;
            EXPECT_EQ(r->FadeWith.Get(), root) << r->Host().Path() << " would not fade with the weapon";
        }

        // The projectile.
        ASSERT_TRUE(weapon->projectilePrefab);
        const Engine::SceneObject& p = *weapon->projectilePrefab;
        SCOPED_TRACE(p.Name());
        EXPECT_EQ(p.Layer(), this->t.runtime.GetLayers().NameToLayer("Projectile"));
        auto* projectile = p.GetComponent<Weapons::Projectile>();
        ASSERT_NE(projectile, nullptr);
        EXPECT_EQ(projectile->ThroughEnemies, c.piercing);
        EXPECT_FALSE(projectile->Ricochet);
        EXPECT_FLOAT_EQ(projectile->Gravity, 0.0f);
        auto* sphere = p.GetComponent<Engine::SphereCollider>();
        ASSERT_NE(sphere, nullptr);
        EXPECT_GT(sphere->Radius(), 0.05f);
        EXPECT_LE(sphere->Radius(), 0.3f);
        auto* body = p.GetComponent<Engine::Rigidbody>();
        ASSERT_NE(body, nullptr);
        EXPECT_FALSE(body->UseGravity());
        EXPECT_TRUE(body->IsKinematic());
        EXPECT_TRUE(body->FreezeRotation());
        EXPECT_NE(p.GetComponent<Environment::Transparency>(), nullptr);
        EXPECT_FALSE(p.GetComponentsInChildren<Engine::MeshRenderer>(true).empty());

        // Its impact: a burst that starts when switched on and a timer that hands it back.
        auto* impact = p.GetComponent<Weapons::ProjectileImpact>();
        ASSERT_NE(impact, nullptr);
        ASSERT_TRUE(impact->ImpactPrefab);
        auto* burst = impact->ImpactPrefab->GetComponentInChildren<Engine::ParticleBurst>(true);
        ASSERT_NE(burst, nullptr);
        EXPECT_TRUE(burst->PlayOnEnable);
        EXPECT_FALSE(burst->Loop);
        auto* timer = impact->ImpactPrefab->GetComponent<Environment::DisableAfterTime>();
        ASSERT_NE(timer, nullptr);
        EXPECT_GE(timer->Time, burst->Lifetime) << "the effect must outlive its sparks";
        EXPECT_LE(timer->Time, 1.0f) << "a pool of 100 must not run dry in a firefight";
    }
}

// One shot of every weapon at a wall 5 units ahead: the projectiles leave from the muzzle (or
// their slots), the flash plays, and each hit shows its impact on the wall, not where the
// pooled effect was last used; the effects hand themselves back afterwards.
TEST_F(WeaponContentTest, EveryWeaponShootsFromItsMuzzleAndLandsWithAnImpact) {
    float lane = 0;
    for (const WeaponCase& c : Cases) {
        SCOPED_TRACE(c.file);
        lane += 20;  // each weapon on its own stretch of wall
        Engine::SceneObject& owner = Body(std::string("owner of ") + c.name, {lane, 0, 0});
        Engine::SceneObject* wall = &Wall({lane, 1, 5.5f}, {12, 4, 1});  // front face at z = 5
        ProjectileWeapon* weapon = Arm(owner, c.file);
        ASSERT_NE(weapon, nullptr);
        t.Frames(1);
        ASSERT_FALSE(weapon->CantShoot());
        auto* flash = weapon->Host().GetComponentInChildren<Weapons::MuzzleFlash>()->Host().GetComponent<Engine::ParticleBurst>();
        ASSERT_FALSE(flash->IsPlaying());

        weapon->Shooter()->SetIsShooting(true);
        weapon->Shoot();
        std::set<Weapons::Projectile*> launched;
        float farthestFromMuzzle = 0;
        const Engine::Vector3 muzzle = weapon->barrel->Position();
        bool flashed = false;
        for (int frame = 0; frame < 60; ++frame) {
            t.Frames(1);
            flashed = flashed || flash->IsPlaying();
            for (Weapons::Projectile* p : Flying(weapon))
                if (launched.insert(p).second) {
                    // Seen one frame after launch: within one frame's flight of where it left.
                    const float d = Engine::Vector3::Distance(p->Host().Position(), muzzle);
                    farthestFromMuzzle = std::max(farthestFromMuzzle, d - weapon->Force / 60.0f);
                }
        }
        EXPECT_TRUE(flashed);
        EXPECT_EQ(launched.size(), static_cast<size_t>(c.projectiles));
        EXPECT_LT(farthestFromMuzzle, 0.6f) << "projectiles leave from the muzzle or the slots beside it";
        EXPECT_TRUE(Flying(weapon).empty()) << "the wall stops every projectile";

        // The impacts of this weapon's projectiles, in their scene-wide pool.
        const std::string poolName =
            weapon->projectilePrefab->GetComponent<Weapons::ProjectileImpact>()->ImpactPrefab->Name() + "ImpactPool";
        Engine::SceneObject* pool = t.runtime.Find(poolName);
        ASSERT_NE(pool, nullptr) << poolName;
        EXPECT_EQ(pool->ChildCount(), 100u);
        // After a second every effect has handed itself back. A fresh shot at a wall nearer by
        // shows them again, at the new hits.
        for (size_t i = 0; i < pool->ChildCount(); ++i) EXPECT_FALSE(pool->Child(i)->ActiveSelf());
        t.runtime.Destroy(*wall);
        Wall({lane, 1, 3.5f}, {12, 4, 1});  // front face at z = 3
        t.Frames(60);  // holder and shot delay ready again
        weapon->Shoot();
        std::vector<Engine::SceneObject*> shown;
        for (int frame = 0; frame < 40 && shown.empty(); ++frame) {
            t.Frames(1);
            for (size_t i = 0; i < pool->ChildCount(); ++i)
                if (pool->Child(i)->ActiveSelf()) shown.push_back(pool->Child(i));
        }
        ASSERT_FALSE(shown.empty());
        for (Engine::SceneObject* effect : shown) {
            EXPECT_NEAR(effect->Position().z, 3.0f, 0.35f);
            EXPECT_NEAR(effect->Forward().z, -1.0f, 0.05f) << "the burst faces away from the wall";
            auto* burst = effect->GetComponent<Engine::ParticleBurst>();
            ASSERT_NE(burst, nullptr);
            EXPECT_TRUE(burst->IsPlaying());
            for (const auto& particle : burst->Particles())
                EXPECT_LT(Engine::Vector3::Distance(particle.position, effect->Position()), 1.5f)
                    << "the sparks fly from the hit, not from where the effect was used before";
        }
        t.Frames(70);
        for (size_t i = 0; i < pool->ChildCount(); ++i) EXPECT_FALSE(pool->Child(i)->ActiveSelf());
    }
}

TEST_F(WeaponContentTest, TheQuadzookaLoosesFourRocketsFromItsFourTubes) {
    Engine::SceneObject& owner = Body("gunner", {0, 0, 0});
    ProjectileWeapon* weapon = Arm(owner, "Weapons\\Quadzooka");
    t.Frames(1);
    ASSERT_EQ(weapon->ProjectileSlots.size(), 4u);
    // A rocket waits, shown, in every tube.
    std::vector<Engine::Vector3> slots;
    for (const auto& slot : weapon->ProjectileSlots) {
        ASSERT_EQ(slot->ChildCount(), 1u);
        auto* rocket = slot->Child(0)->GetComponent<Weapons::Projectile>();
        ASSERT_NE(rocket, nullptr);
        EXPECT_TRUE(rocket->Host().GetComponentInChildren<Engine::MeshRenderer>()->Enabled());
        slots.push_back(slot->Position());
    }
    weapon->Shooter()->SetIsShooting(true);
    weapon->Shoot();
    t.Frames(1);
    std::vector<Weapons::Projectile*> flying = Flying(weapon);
    ASSERT_EQ(flying.size(), 4u);
    // Each left from its own tube and flies in the fan: -2, -1, 0 and +1 lanes of the angle.
    std::vector<float> headings;
    for (Weapons::Projectile* p : flying) {
        float nearest = 1e9f;
        for (Engine::Vector3 s : slots) nearest = std::min(nearest, Engine::Vector3::Distance(s, p->Host().Position()));
        EXPECT_LT(nearest, weapon->Force / 60.0f + 0.1f);
        const Engine::Vector3 v = p->Body()->Velocity();
        headings.push_back(std::atan2(v.x, v.z) * 180.0f / 3.14159265f);
    }
    std::sort(headings.begin(), headings.end());
    const float angle = dynamic_cast<Weapons::MultipleRowsShooter*>(weapon->Shooter())->Angle;
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(headings[static_cast<size_t>(i)], angle * static_cast<float>(i - 2), 0.5f);
    // The tubes are filled again once the burst is over (the holder is not empty).
    t.Frames(10);
    for (const auto& slot : weapon->ProjectileSlots) EXPECT_EQ(slot->ChildCount(), 1u);
}

}  // namespace
