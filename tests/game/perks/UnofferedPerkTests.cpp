// The perks that are never offered: what Apply and Remove do to the character, its weapon and
// every pooled projectile, taken once, twice and removed; targets of the wrong kind; and a duel
// won through them.
#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>

#include "Character/ShootController.h"
#include "Events/EventManager.h"
#include "Perks/AdditionalProjectilePerk.h"
#include "Perks/BackShotPerk.h"
#include "Perks/CollisionStrikePerk.h"
#include "Perks/ExplosionPerk.h"
#include "Perks/IncreaseCritChancePerk.h"
#include "Perks/IncreaseProjectileSizePerk.h"
#include "Perks/IncreaseProjectileSpeedPerk.h"
#include "Perks/OneByOne.h"
#include "Perks/PoisonPerk.h"
#include "Perks/RicochetPerk.h"
#include "Perks/SideShotPerk.h"
#include "Perks/SpinningSwordPerk.h"
#include "Perks/SwordBearer.h"
#include "Perks/ThroughEnemiesPerk.h"
#include "Perks/ThroughWallsPerk.h"
#include "PerkFixture.h"
#include "Room/ISpawnManager.h"
#include "Room/RoomManager.h"
#include "Weapons/CollisionExplosion.h"
#include "Weapons/CollisionStrike.h"
#include "Weapons/MultipleConsecutiveShooter.h"
#include "Weapons/MultipleRowsShooter.h"
#include "Weapons/PeriodicDamage.h"
#include "Weapons/PeriodicalDamageBody.h"
#include "Weapons/SpinningSword.h"
#include "engine/physics/Collider.h"

using namespace Development;
using Development::Perks::Perk;
using Testing::Fighter;

namespace {

// Checks perks by applying them through the perk manager and reading the result off the real
// character, weapon or projectiles. Weapon and projectile perks run as tables: each row makes a
// perk, applies it to a freshly spawned fighter and compares one reading or runs one check, after
// which the fighter is destroyed. Character perks, refusals and the duel have tests of their own.
// Removed components and destroyed objects go at the end of a frame, so a frame is stepped between
// a removal and a check that something is gone.
class UnofferedPerkTest : public Testing::PerkWorld {
protected:
    // Applies through the manager, as a choice would: every pooled projectile for projectile perks.
    void Take(Fighter* f, Perk& perk) { PerksOf(f)->TakePerk(perk); }
};

// ---- Weapon perks ----

struct WeaponRow {
    const char* name;
    std::function<std::unique_ptr<Perk>()> make;
    // Reads the one value the row is about. Counts, flags and floats all come back as a double, a
    // flag as 0 or 1, so one table can hold them.
    std::function<double(Weapons::ProjectileWeapon&)> read;
    double start, once, twice, removed;  // removed: after taking it once and removing it once
    const char* weapon = "TestWeapons\\Pistol";
};

// Turns a perk class and an optional setup step into a factory, so a table row can describe a perk
// without owning one. Each call builds a new perk, and no numbers or state carry over between
// fighters. Without a setup step the perk keeps its own defaults.
template <class P>
std::function<std::unique_ptr<Perk>()> Make(std::function<void(P&)> set = {}) {
    return [set] {
        auto perk = std::make_unique<P>();
        if (set) set(*perk);
        return std::unique_ptr<Perk>(std::move(perk));
    };
}

TEST_F(UnofferedPerkTest, WeaponPerksAsATable) {
    // A shooter of neither kind gives -1, which no row expects, so a weapon with the wrong shooter
    // fails instead of passing by chance.
    const auto shots = [](Weapons::ProjectileWeapon& w) -> double {
        if (auto* c = dynamic_cast<Weapons::MultipleConsecutiveShooter*>(w.Shooter())) return c->Shots;
        if (auto* r = dynamic_cast<Weapons::MultipleRowsShooter*>(w.Shooter())) return r->Shots;
        return -1;
    };
    // The four numbers are the value before, after one take, after two, and after one take and one
    // removal. Two more projectiles turn 1 into 3 and then 5, and removal gives 1 again. The side
    // and back shots are flags, so a second take changes nothing. For the refused speed, 20 - 25 =
    // -5 is never stored, and removal must not add 25 to a weapon that never lost it: it stays at
    // 20, not 45.
    const WeaponRow rows[] = {
        {"projectiles +2", Make<Perks::AdditionalProjectilePerk>([](auto& p) { p.Amount = 2; }),
         [](auto& w) { return w.GetProjectileCount(); }, 1, 3, 5, 1},
        {"side shot", Make<Perks::SideShotPerk>(), [](auto& w) { return w.SideShot; }, 0, 1, 1, 0},
        {"back shot", Make<Perks::BackShotPerk>(), [](auto& w) { return w.BackShot; }, 0, 1, 1, 0},
        {"crit chance +0.25", Make<Perks::IncreaseCritChancePerk>([](auto& p) { p.Chance = 0.25f; }),
         [](auto& w) { return w.CritChance; }, 0, 0.25, 0.5, 0},
        {"projectile speed +5", Make<Perks::IncreaseProjectileSpeedPerk>([](auto& p) { p.Speed = 5; }),
         [](auto& w) { return w.Force; }, 20, 25, 30, 20},
        // A speed driven to 0 or below is refused: the weapon keeps flying at 20.
        {"projectile speed -25", Make<Perks::IncreaseProjectileSpeedPerk>([](auto& p) { p.Speed = -25; }),
         [](auto& w) { return w.Force; }, 20, 20, 20, 20},
        {"one by one, bursts", Make<Perks::OneByOne>(), shots, 1, 2, 3, 1},
        {"one by one, fan rows", Make<Perks::OneByOne>(), shots, 1, 2, 3, 1, "TestWeapons\\Fan"},
    };
    for (const WeaponRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Taken once then removed, and taken twice, each on a fresh character.
        for (int takes : {1, 2}) {
            Fighter* f = SpawnCharacter("Fighter", {}, row.weapon);
            Weapons::ProjectileWeapon& w = *WeaponOf(f);
            // The crit row starts from 0, whatever chance the weapon's own data gives it.
            w.CritChance = 0;
            auto perk = row.make();
            EXPECT_DOUBLE_EQ(row.read(w), row.start);
            // The same perk object is taken each time, so two takes have to add up on the weapon
            // and not depend on separate perks.
            for (int i = 0; i < takes; ++i) Take(f, *perk);
            // A tolerance is used here because the weapon's values may be floats widened to
            // double.
            EXPECT_NEAR(row.read(w), takes == 1 ? row.once : row.twice, 1e-6);
            if (takes == 1) {
                PerksOf(f)->RemovePerks();
                EXPECT_NEAR(row.read(w), row.removed, 1e-6);
            }
            // The fighter goes before the next round spawns another, so the two never share the
            // scene.
            t.runtime.Destroy(f->Host());
            Frames(1);
        }
    }
}

TEST_F(UnofferedPerkTest, ASenselessProjectileSpeedIsReportedOnce) {
    Testing::LogCapture log;
    Fighter* f = SpawnCharacter("Fighter");
    Perks::IncreaseProjectileSpeedPerk perk;
    perk.Speed = -40;
    // Each take would bring the speed to 20 - 40 = -20 and is refused. Three refusals must still
    // leave a single line in the log, so a perk taken often cannot flood it.
    for (int i = 0; i < 3; ++i) Take(f, perk);
    EXPECT_FLOAT_EQ(WeaponOf(f)->Force, 20);
    EXPECT_EQ(log.Count("makes no sense"), 1u);
}

// ---- Projectile perks: every one of the 40 pooled projectiles, seated, idle or flying ----

struct ProjectileRow {
    const char* name;
    std::function<std::unique_ptr<Perk>()> make;
    // Checks one projectile after `takes` applications (0: after one take and one removal).
    std::function<void(Weapons::Projectile&, int takes, Engine::SceneObject& owner)> check;
};

// Counts the components of one class that are not marked destroyed, since a removed one can still
// be listed on its object for a while.
template <class C>
size_t Living(Engine::SceneObject& o) {
    size_t n = 0;
    for (C* c : o.GetComponents<C>()) n += c->IsDestroyed() ? 0 : 1;
    return n;
}

TEST_F(UnofferedPerkTest, ProjectilePerksAsATable) {
    // A check is told how often the perk was taken. Explosion and poison add one component per
    // take, so two takes mean two of them; ricochet and the two through perks set a state, so a
    // second take looks like the first. The size perk multiplies, and so it does not come back to
    // where it began.
    const ProjectileRow rows[] = {
        {"explosion", Make<Perks::ExplosionPerk>([](auto& p) { p.Damage = 12; p.Radius = 2.5f; }),
         [](Weapons::Projectile& p, int takes, Engine::SceneObject& owner) {
             EXPECT_EQ(Living<Weapons::CollisionExplosion>(p.Host()), static_cast<size_t>(takes == 0 ? 0 : takes));
             // The settings are read only when the perk is in force, as after a removal there
             // should be no component to read.
             if (auto* blast = p.Host().GetComponent<Weapons::CollisionExplosion>(); blast && takes > 0) {
                 EXPECT_EQ(blast->BaseDamage, 12);
                 EXPECT_FLOAT_EQ(blast->Radius, 2.5f);
                 // The owner has to be the character, not the projectile or the weapon, or the
                 // damage would be credited to the wrong object.
                 EXPECT_EQ(blast->GetOwner(), &owner);
                 EXPECT_FALSE(blast->ExplosionEffect);
             }
         }},
        {"size +50%", Make<Perks::IncreaseProjectileSizePerk>([](auto& p) { p.Percentage = 50; }),
         [](Weapons::Projectile& p, int takes, Engine::SceneObject&) {
             const float expected[] = {0.75f, 1.5f, 2.25f};  // compounding; removal takes 50% of 1.5
             // From 0.3, one take gives 0.45 and two give 0.675. One take and one removal give
             // 0.45 less its half, 0.225, and not the 0.3 it started from.
             EXPECT_NEAR(p.GetProjectileSize().x, expected[takes] * 0.3f, 1e-5f);
         }},
        {"size -100% is refused", Make<Perks::IncreaseProjectileSizePerk>([](auto& p) { p.Percentage = -100; }),
         [](Weapons::Projectile& p, int, Engine::SceneObject&) { EXPECT_NEAR(p.GetProjectileSize().x, 0.3f, 1e-6f); }},
        {"poison", Make<Perks::PoisonPerk>(),
         [](Weapons::Projectile& p, int takes, Engine::SceneObject& owner) {
             EXPECT_EQ(Living<Weapons::PeriodicalDamageBody>(p.Host()), static_cast<size_t>(takes));
             if (auto* body = p.Host().GetComponent<Weapons::PeriodicalDamageBody>(); body && takes > 0) {
                 EXPECT_FLOAT_EQ(body->Delay, 0.5f);
                 EXPECT_FLOAT_EQ(body->Duration, 5);
                 EXPECT_EQ(body->BaseDamage, 3);
                 EXPECT_EQ(body->GetOwner(), &owner);
             }
         }},
        {"ricochet", Make<Perks::RicochetPerk>(),
         [](Weapons::Projectile& p, int takes, Engine::SceneObject&) {
             // The flag and the collider's material have to change together, and removal has to
             // clear both.
             EXPECT_EQ(p.Ricochet, takes > 0);
             EXPECT_EQ(static_cast<bool>(p.GetCollider()->Material()), takes > 0) << "the bouncy material";
         }},
        {"through enemies", Make<Perks::ThroughEnemiesPerk>(),
         [](Weapons::Projectile& p, int takes, Engine::SceneObject&) { EXPECT_EQ(p.ThroughEnemies, takes > 0); }},
        {"through walls", Make<Perks::ThroughWallsPerk>(),
         [this](Weapons::Projectile& p, int takes, Engine::SceneObject&) {
             // Passing through walls is done by moving the projectile to another layer, so removal
             // has to put it back on its old one.
             EXPECT_EQ(t.runtime.GetLayers().LayerToName(p.Host().Layer()), takes > 0 ? "PlayerOnly" : "Projectile");
         }},
    };
    for (const ProjectileRow& row : rows) {
        SCOPED_TRACE(row.name);
        for (int takes : {1, 2, 0}) {
            SCOPED_TRACE(takes);
            Fighter* f = SpawnCharacter("Fighter");
            Weapons::ProjectileWeapon& w = *WeaponOf(f);
            // The shot puts the pool in a mixed state, so the perk is shown to reach a projectile
            // that has left the weapon as well as the waiting ones.
            w.Shoot();  // one in flight, the rest idle in the pool
            Frames(2);
            // Every projectile is set to the same size after the shot, the flying one included, so
            // the size rows start from a known 0.3.
            for (const auto& p : w.Pool()->GetPool()) p->SetProjectileSize({0.3f, 0.3f, 0.3f});
            auto perk = row.make();
            // A row with 0 takes still takes the perk once, and the next line removes it again.
            for (int i = 0; i < std::max(takes, 1); ++i) Take(f, *perk);
            if (takes == 0) PerksOf(f)->RemovePerks();
            Frames(1);  // removed components go at the end of the frame
            // Checked first, since the loop below would pass without a single check on an empty
            // pool.
            ASSERT_EQ(w.Pool()->GetPool().size(), 40u);
            for (const auto& p : w.Pool()->GetPool()) row.check(*p, takes, f->Host());
            t.runtime.Destroy(f->Host());
            Frames(1);
        }
    }
}

// ---- Character perks ----

TEST_F(UnofferedPerkTest, ACollisionStrikeIsAddedForTheCharacterAndRemovedAgain) {
    Fighter* f = SpawnCharacter("Fighter", {}, "");
    Perks::CollisionStrikePerk perk;
    perk.Damage = 6;
    perk.Force = 4;
    Take(f, perk);
    auto* strike = f->Host().GetComponent<Weapons::CollisionStrike>();
    ASSERT_NE(strike, nullptr);
    EXPECT_EQ(strike->BaseDamage, 6);
    EXPECT_FLOAT_EQ(strike->Force, 4);
    EXPECT_EQ(strike->GetOwner(), &f->Host());
    PerksOf(f)->RemovePerks();
    // The removed strike goes at the end of the frame, so it is looked for only afterwards.
    Frames(1);
    EXPECT_EQ(f->Host().GetComponent<Weapons::CollisionStrike>(), nullptr);
}

TEST_F(UnofferedPerkTest, TwoSwordsCircleOnOppositeSidesAndComeBackAfterADeath) {
    Fighter* f = SpawnCharacter("Fighter", {}, "");
    // Searches the whole scene and keeps the swords this fighter owns. It is called anew after
    // each change, because death destroys the swords and respawning makes others, so old pointers
    // must not be used again.
    const auto swords = [&] {
        std::vector<Weapons::SpinningSword*> mine;
        for (auto* s : t.runtime.FindObjectsOfType<Weapons::SpinningSword>())
            if (s->GetOwner() == &f->Host()) mine.push_back(s);
        return mine;
    };
    Perks::SpinningSwordPerk perk;
    perk.Damage = 9;
    perk.Distance = 1.8f;
    perk.RotationSpeed = 120;
    Take(f, perk);
    Take(f, perk);
    Frames(1);
    auto two = swords();
    ASSERT_EQ(two.size(), 2u);
    // For unit vectors a dot product of -1 means exactly opposite directions, so the two swords
    // are half a turn apart.
    EXPECT_NEAR(Engine::Vector3::Dot(two[0]->RotationVector, two[1]->RotationVector), -1.0f, 1e-4f);
    for (auto* s : two) {
        EXPECT_EQ(s->BaseDamage, 9);
        // The distance is measured from the middle of the fighter's collider, not from the
        // position of its object.
        EXPECT_NEAR(Engine::Vector3::Distance(s->Host().Position(), f->Collider->Bounds().Center()), 1.8f, 1e-3f);
    }

    // With one health point left, the sword's damage of 9 is enough to kill.
    f->SetHealth(1);
    f->TakeDamage(two[0]);  // anything lethal: the swords go with their owner
    Frames(1);
    EXPECT_TRUE(swords().empty());
    // The fighter comes back at another place, and nobody takes the perk again: both swords have
    // to return from what the character itself still keeps.
    f->Respawn({3, 0, 3});
    Frames(1);
    auto back = swords();
    ASSERT_EQ(back.size(), 2u) << "as many as were taken";
    EXPECT_NEAR(Engine::Vector3::Dot(back[0]->RotationVector, back[1]->RotationVector), -1.0f, 1e-4f);

    // Called on the perk directly, to undo one of the two takes. One sword goes and the bearer's
    // count falls to 1, so the number of swords and the count stay in step.
    perk.Remove(&f->Host());
    Frames(1);
    EXPECT_EQ(swords().size(), 1u);
    EXPECT_EQ(f->Host().GetComponent<Perks::SwordBearer>()->TakenCount(), 1u);
}

// ---- Targets of the wrong kind ----

TEST_F(UnofferedPerkTest, EveryPerkRefusesATargetOfTheWrongKindWithItsBasesMessage) {
    Fighter* f = SpawnCharacter("Fighter");
    Engine::SceneObject& weapon = WeaponOf(f)->Host();
    // An object that is neither a character, a weapon nor a projectile, so no perk has any use for
    // it.
    Engine::SceneObject& plain = t.runtime.CreateObject("Plain");
    std::vector<std::unique_ptr<Perk>> perks;
    perks.push_back(std::make_unique<Perks::SpinningSwordPerk>());
    perks.push_back(std::make_unique<Perks::CollisionStrikePerk>());
    perks.push_back(std::make_unique<Perks::AdditionalProjectilePerk>());
    perks.push_back(std::make_unique<Perks::BackShotPerk>());
    perks.push_back(std::make_unique<Perks::SideShotPerk>());
    perks.push_back(std::make_unique<Perks::IncreaseCritChancePerk>());
    perks.push_back(std::make_unique<Perks::IncreaseProjectileSpeedPerk>());
    perks.push_back(std::make_unique<Perks::OneByOne>());
    perks.push_back(std::make_unique<Perks::ExplosionPerk>());
    perks.push_back(std::make_unique<Perks::IncreaseProjectileSizePerk>());
    perks.push_back(std::make_unique<Perks::PoisonPerk>());
    perks.push_back(std::make_unique<Perks::RicochetPerk>());
    perks.push_back(std::make_unique<Perks::ThroughEnemiesPerk>());
    perks.push_back(std::make_unique<Perks::ThroughWallsPerk>());
    for (const auto& perk : perks) {
        SCOPED_TRACE(perk->Name);
        // The character is the wrong target for weapon and projectile perks, the weapon for the rest.
        Engine::SceneObject& wrong = perk->Target() == Perks::PerkTarget::Character ? weapon : f->Host();
        // Three targets are tried: an object of another kind, a plain one and null. The cast gives
        // the null the same type as the other two, which the braced list needs.
        for (Engine::SceneObject* target : {&wrong, &plain, static_cast<Engine::SceneObject*>(nullptr)}) {
            try {
                // Called directly and not through Take, since the manager picks the targets itself
                // and would not hand over a wrong one.
                perk->Apply(target);
                // Reached only if nothing was thrown. It records the failure and goes on, so the
                // remaining targets and perks are still tried.
                ADD_FAILURE() << "Apply took a wrong target";
            } catch (const std::runtime_error& e) {
                EXPECT_NE(std::string(e.what()).find("apply"), std::string::npos) << e.what();
            }
            try {
                // Remove has to refuse in the same way, with a message that names removing, so the
                // two cases can be told apart in a log.
                perk->Remove(target);
                ADD_FAILURE() << "Remove took a wrong target";
            } catch (const std::runtime_error& e) {
                EXPECT_NE(std::string(e.what()).find("remove"), std::string::npos) << e.what();
            }
        }
    }
}

// ---- A duel won through them ----

TEST_F(UnofferedPerkTest, ADuelWonThroughExplosionAndPoisonIsCreditedToTheShooter) {
    Fighter* shooter = SpawnCharacter("Shooter", {0, 0, 0});
    Fighter* target = SpawnCharacter("Target", {0, 0, 5}, "");
    t.runtime.CreateObject("RoomManager").AddComponent<Room::RoomManager>();
    Frames(1);
    Weapons::ProjectileWeapon& w = *WeaponOf(shooter);
    Perks::ExplosionPerk explosion;
    explosion.Damage = 8;
    explosion.Radius = 2;
    Perks::PoisonPerk poison;
    Perks::RicochetPerk ricochet;
    Take(shooter, explosion);
    Take(shooter, poison);
    Take(shooter, ricochet);
    w.BaseDamage = 0;  // the hits themselves do nothing: whatever kills comes from the perks
    w.CritChance = 0;

    // Stays null until the target's own death is announced, so the death of anyone else cannot
    // fill it in.
    Interface::IDamageable* killingSource = nullptr;
    Events::EventManager::OnCharacterDead.AddListener([&](Character::Character* dead, Interface::IDamageable* source) {
        if (dead == target) killingSource = source;
    });
    bool poisoned = false;
    // At most 60 * 30 = 1800 frames, thirty seconds of play, so a duel that never ends fails at
    // the check below instead of hanging.
    for (int frame = 0; frame < 60 * 30 && !target->IsDead; ++frame) {
        if (!w.CantShoot()) w.Shoot();
        Frames(1);
        // Remembered once seen, because the effect may have run out, or gone with the target, by
        // the time the loop ends.
        if (auto* effect = target->Host().GetComponent<Weapons::PeriodicDamage>()) poisoned = poisoned || effect->IsRunning();
    }
    ASSERT_TRUE(target->IsDead);
    EXPECT_TRUE(poisoned);
    ASSERT_NE(killingSource, nullptr);
    // Blast and poison overlap, so either may land the last blow. Both count, while a plain hit by
    // a projectile does not.
    EXPECT_TRUE(dynamic_cast<Weapons::CollisionExplosion*>(killingSource) ||
                dynamic_cast<Weapons::PeriodicDamage*>(killingSource));
    // The killing source is a component made by a perk, so the credit has to be traced back
    // through its owner to the shooter's object.
    EXPECT_EQ(Weapons::OwnerOf(killingSource), &shooter->Host());
    EXPECT_EQ(shooter->GetHealth(), 100) << "the shooter's own blasts spare it";
}

}  // namespace
