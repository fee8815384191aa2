/*
 * Applies and undoes the perks that work on one projectile object at a time. Each method first
 * gets the Projectile through CheckProjectile, which throws on a wrong target before anything
 * changes. Explosion and poison add a component per application and destroy one per removal, the
 * size perk multiplies the current size, and the others set a state on the projectile.
 */
#include <cmath>

#include <fmt/format.h>

#include "Perks/ExplosionPerk.h"
#include "Perks/IncreaseProjectileSizePerk.h"
#include "Perks/PoisonPerk.h"
#include "Perks/RicochetPerk.h"
#include "Perks/ThroughEnemiesPerk.h"
#include "Perks/ThroughWallsPerk.h"
#include "Weapons/CollisionExplosion.h"
#include "Weapons/PeriodicalDamageBody.h"
#include "Weapons/Projectile.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace Development::Perks {

namespace {
// Removing a perk destroys the component it added (one per application).
template <class T>
void DestroyOne(Engine::SceneObject& object) {
    // A destroyed component may still be listed, so it is skipped and a second removal reaches the
    // next live one. Without a match nothing happens.
    for (size_t i = 0; i < object.ComponentCount(); ++i)
        if (auto* c = dynamic_cast<T*>(object.ComponentAt(i)); c && !c->IsDestroyed()) {
            // Returning at once keeps further applications of the same perk in place and ends the
            // walk before the list is used again.
            object.GetRuntime()->Destroy(*c);
            return;
        }
}
}  // namespace

// ---- ExplosionPerk ----

void ExplosionPerk::Apply(Engine::SceneObject* target) {
    Weapons::Projectile& projectile = CheckProjectile(target, ApplyMessage);
    auto* blast = target->AddComponent<Weapons::CollisionExplosion>();
    blast->BaseDamage = Damage;
    blast->Radius = Radius;
    // The owner is read at the time of applying, so the projectile needs its owner by then; a
    // later change is not passed on here.
    blast->SetOwner(projectile.GetOwner());
}

void ExplosionPerk::Remove(Engine::SceneObject* target) {
    // Called only for its check: it throws on a null target before the dereference below.
    CheckProjectile(target, RemoveMessage);
    DestroyOne<Weapons::CollisionExplosion>(*target);
}

std::string ExplosionPerk::Description() const { return fmt::format("{} blast damage within {:g}", Damage, Radius); }

// ---- IncreaseProjectileSizePerk ----

// A percentage at or below -100 would shrink a projectile to nothing or turn it inside out:
// such a change leaves the size as it was.
void IncreaseProjectileSizePerk::Scale(Engine::SceneObject* target, const char* message, float sign) {
    // Checked before the counter is touched, so a wrong target throws without using up a refused
    // application.
    Weapons::Projectile& projectile = CheckProjectile(target, message);
    // A removal after a refused application has nothing to undo.
    if (sign < 0 && refusedApplications > 0) {
        // Counted per projectile, not per perk taken: a refused perk on a pool of 10 brings the
        // counter to 10, and the 10 removals bring it back to 0.
        --refusedApplications;
        return;
    }
    const float factor = sign * Percentage * 0.01f;
    // Written as a negated comparison so that NaN, which compares false, is refused too; isfinite
    // catches positive infinity. A Percentage of -50 gives -0.5 and halves the size, while -100
    // gives -1 and is refused.
    if (!(factor > -1.0f) || !std::isfinite(factor)) {
        if (sign > 0) ++refusedApplications;
        // One perk object serves the whole pool, so without this flag the same warning would be
        // logged for every projectile.
        if (!warned)
            Engine::Debug::LogWarning(
                fmt::format("'{}': a size change of {}% makes no sense; the projectiles keep their size", Name, sign * Percentage));
        warned = true;
        return;
    }
    const Engine::Vector3 s = projectile.GetProjectileSize();
    projectile.SetProjectileSize(s + s * factor);
}

void IncreaseProjectileSizePerk::Apply(Engine::SceneObject* target) { Scale(target, ApplyMessage, 1.0f); }

void IncreaseProjectileSizePerk::Remove(Engine::SceneObject* target) { Scale(target, RemoveMessage, -1.0f); }

std::string IncreaseProjectileSizePerk::Description() const { return fmt::format("{:+g}% projectile size", Percentage); }

// ---- PoisonPerk ----

void PoisonPerk::Apply(Engine::SceneObject* target) {
    Weapons::Projectile& projectile = CheckProjectile(target, ApplyMessage);
    // Taking the perk twice puts two of these on each projectile, and one removal takes off one.
    auto* body = target->AddComponent<Weapons::PeriodicalDamageBody>();
    body->SetOwner(projectile.GetOwner());
    // The card text in Description spells the three numbers out by hand, so a changed constant
    // needs a changed text.
    body->Delay = Delay;
    body->Duration = Duration;
    body->BaseDamage = Damage;
}

void PoisonPerk::Remove(Engine::SceneObject* target) {
    CheckProjectile(target, RemoveMessage);
    DestroyOne<Weapons::PeriodicalDamageBody>(*target);
}

// ---- RicochetPerk, ThroughEnemiesPerk, ThroughWallsPerk ----

void RicochetPerk::Apply(Engine::SceneObject* target) { CheckProjectile(target, ApplyMessage).SetRicochetState(true); }
void RicochetPerk::Remove(Engine::SceneObject* target) { CheckProjectile(target, RemoveMessage).SetRicochetState(false); }

void ThroughEnemiesPerk::Apply(Engine::SceneObject* target) { CheckProjectile(target, ApplyMessage).ThroughEnemies = true; }
// The flag keeps no count: after two applications a single removal clears it.
void ThroughEnemiesPerk::Remove(Engine::SceneObject* target) { CheckProjectile(target, RemoveMessage).ThroughEnemies = false; }

// Reads only its availability from a repository, since passing through walls has no strength to
// look up.
ThroughWallsPerk::ThroughWallsPerk() : ProjectilePerk("Through the walls") {
    perkName = Perks::PerkName::ThroughWalls;
    SetAvailableState();
}

void ThroughWallsPerk::Apply(Engine::SceneObject* target) { CheckProjectile(target, ApplyMessage).SetProjectileLayer(PassingLayer); }
// Sets the fixed NormalLayer instead of a remembered one, so whatever layer the projectile had
// before Apply is not brought back.
void ThroughWallsPerk::Remove(Engine::SceneObject* target) { CheckProjectile(target, RemoveMessage).SetProjectileLayer(NormalLayer); }

}  // namespace Development::Perks
