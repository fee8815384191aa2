/*
 * Fires projectiles from a pool built once in Awake. Start loads the launch speed, hands the
 * weapon to its shooter and subscribes to the hits of the pooled projectiles. Shoot spends a
 * bullet and passes control to the shooter, whose routine calls back into SpawnProjectile for the
 * launches. A launched projectile is timed by ControlProjectileRange, and its hits return through
 * ProjectileOnHit, which raises the weapon's OnHit. Projectiles waiting in slots are tracked in a
 * list parallel to ProjectileSlots, refilled between volleys.
 */
#include "Weapons/ProjectileWeapon.h"

#include "Character/Invisibility.h"
#include "Environment/DestroyableObject.h"
#include "Events/EventManager.h"
#include "Weapons/IShooter.h"
#include "Weapons/Repositories/WeaponRepositories.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace Development::Weapons {

ProjectileWeapon::~ProjectileWeapon() = default;

void ProjectileWeapon::VisitFields(Engine::FieldVisitor& v) {
    Weapon::VisitFields(v);
    v("projectilePrefab", projectilePrefab);
    v("projectileCount", projectileCount);
    v("ProjectileSlots", ProjectileSlots);
    v("Throwing", Throwing);
}

void ProjectileWeapon::Awake() {
    Weapon::Awake();
    // The first IShooter in component order wins. With none the pointer stays null, which the
    // later uses check for.
    for (size_t i = 0; i < Host().ComponentCount(); ++i)
        if (auto* s = dynamic_cast<IShooter*>(Host().ComponentAt(i))) {
            shooter = s;
            break;
        }
    // Index i here is the projectile seated in ProjectileSlots[i]. It is sized before the early
    // return so the list matches the slots even without a pool.
    projectiles.assign(ProjectileSlots.size(), {});
    if (!projectilePrefab) {
        Engine::Debug::LogWarning("Нет префаба projectilePrefab.");
        return;
    }
    // The pool's projectiles would each listen for their owner's death as they are made, one
    // after the other: this one listener stands there for all of them.
    listening = true;
    Events::EventManager::OnCharacterDead.AddListener({this, &ProjectileWeapon::OnCharacterDead});
    // Must exist before the pool is built; as a local it lasts to the end of Awake, so it covers
    // the making of the projectiles.
    const Projectile::DeathHandledByMaker handledHere;
    pool = std::make_unique<Weapons::Pool<Projectile>>(GetRuntime(), *projectilePrefab, PoolSize, Name + "Pool");
}

void ProjectileWeapon::OnCharacterDead(Character::Character* character, Interface::IDamageable* damageable) {
    // The listener is added before the pool exists, so a null pool has to be tolerated here.
    if (!pool) return;
    for (const auto& p : pool->GetPool())
        if (Projectile* projectile = p.Get()) projectile->OnOwnerDead(character, damageable);
}

void ProjectileWeapon::Start() {
    Weapon::Start();
    auto* speeds = Repositories::WeaponProjectileSpeedRepository::Instance();
    if (!speeds) throw Engine::InvalidOperationException("the weapon value repositories are missing");
    Force = static_cast<float>(speeds->GetWeaponProjectileSpeed(*this));
    // The shooter copies the owner inside SetWeapon and the projectiles receive it below, so the
    // owner should be set on the weapon before Start runs.
    if (shooter) shooter->SetWeapon(this, barrel.Get());
    if (!pool) return;
    for (const auto& p : pool->GetPool()) {
        if (!p) continue;
        p->OnHit.AddListener({this, &ProjectileWeapon::ProjectileOnHit});
        for (auto* owned : p->Host().GetComponentsInChildren<IOwnedBy>(true)) owned->SetOwner(GetOwner());
    }
}

void ProjectileWeapon::OnEnable() {
    Weapon::OnEnable();
    // Projectiles left seated from an earlier enable are switched off and forgotten, so the fill
    // below starts from empty slots.
    for (auto& seated : projectiles) {
        if (seated) seated->Host().SetActive(false);
        seated.Reset();
    }
    FillProjectileSlots(Throwing);
}

void ProjectileWeapon::Update() {
    if (CurrentShotDelay > 0.0f) CurrentShotDelay -= GetRuntime().GetTime().DeltaTime();
    // While the shooter is busy or a reload runs, emptied slots stay empty; the shooter refills
    // them itself at the start of a volley.
    if (CurrentReloadTime <= 0.0f && shooter && !shooter->IsShooting()) FillProjectileSlots(Throwing);
}

void ProjectileWeapon::FillProjectileSlots(bool enableRenderer) {
    if (!pool) return;
    // Both sizes are checked because ProjectileSlots is public and can change after Awake sized
    // the list. With three slots and slot 0 taken, only 1 and 2 are filled.
    for (size_t i = 0; i < ProjectileSlots.size() && i < projectiles.size(); ++i) {
        if (projectiles[i] || !ProjectileSlots[i]) continue;
        Projectile* p = pool->GetObject();
        // No projectile to be had: the remaining slots stay empty until a later call.
        if (!p) return;
        p->Host().SetParent(ProjectileSlots[i].Get(), false);
        p->Host().SetLocalPosition(Engine::Vector3::Zero());
        p->Host().SetLocalRotation(Engine::Quaternion::Identity());
        p->SetRenderer(enableRenderer);
        p->SetParticleSystemsState(false);
        projectiles[i] = Engine::Ref<Projectile>(p);
    }
}

void ProjectileWeapon::Shoot() {
    if (CantShoot()) return;
    CurrentShotDelay = ShotDelay;
    SetCurrentBulletsInHolder(CurrentBulletsInHolder() - 1);
    // The last bullet starts the reload before the shooter is called, yet its volley still leaves,
    // since neither the shooters in Shooters.cpp nor SpawnProjectile asks CantShoot. One bullet is
    // spent per call, however many projectiles the volley has.
    if (CurrentBulletsInHolder() <= 0) StartRoutine(Reload());
    if (shooter) shooter->Shoot();
    // A shot from hiding gives the shooter away.
    if (Character::Invisibility* hiding = OwnerInvisibility(); hiding && hiding->IsActiveAndEnabled()) hiding->OnShoot();
}

void ProjectileWeapon::SpawnProjectile(Engine::Vector3 position, Engine::Vector3 direction) {
    Projectile* p = nullptr;
    // Without slots the projectile comes from the pool and starts at the given position. With
    // slots the first seated one in slot order is used and the position is ignored; if no slot is
    // filled, nothing is launched.
    if (ProjectileSlots.empty()) {
        if (pool) p = pool->GetObject();
        if (p) p->Host().SetPosition(position);
    } else {
        for (auto& seated : projectiles)
            if (seated) {
                p = seated.Get();
                break;
            }
        if (p)
            for (auto& seated : projectiles)
                if (seated.Get() == p) seated.Reset();
    }
    if (!p) return;

    // A seated projectile leaves from where its slot is drawn.
    if (!ProjectileSlots.empty()) PoseAbove(p->Host());
    // Detached with its world pose kept, so the weapon's later movement no longer carries it. The
    // slot's pose has to be refreshed before this, while the projectile still hangs below the
    // animated bones.
    p->Host().SetParent(nullptr, true);
    p->Host().SetRotation(Engine::Quaternion::LookRotation(direction));
    p->Velocity = Force;
    p->SetRenderer(true);
    p->SetParticleSystemsState(true);
    p->SetActive(true);
    if (Engine::Collider* ownerCollider = OwnerCollider()) p->IgnoreUntilDeactivated(*ownerCollider);
    StartRoutine(ControlProjectileRange(Engine::Ref<Projectile>(p)));
    if (Engine::Rigidbody* body = p->Body()) {
        body->SetIsKinematic(false);
        // A reused body may still carry motion from its last flight, and VelocityChange adds to
        // what is there, so both velocities are cleared first. For a unit direction the launch
        // speed is then Force, whatever the mass.
        body->SetVelocity(Engine::Vector3::Zero());
        body->SetAngularVelocity(Engine::Vector3::Zero());
        body->AddForce(direction * Force, Engine::ForceMode::VelocityChange);
    }
}

// The range is a flight time: a projectile that keeps its speed covers about Range.
Engine::Routine ProjectileWeapon::ControlProjectileRange(Engine::Ref<Projectile> projectile) {
    // Range 30 at Force 20 gives 1.5 seconds. A Force of zero gives no flight time, so the
    // projectile is switched off at once.
    float t = Force > 0.0f ? Range() / Force : 0.0f;
    // Captures the by-value parameter by reference; that is valid across the waits because the
    // parameter lives in the coroutine frame.
    auto flying = [&] {
        Projectile* p = projectile.Get();
        return p && p->Body() && !p->Body()->IsKinematic() && p->Host().ActiveInHierarchy();
    };
    while (t > 0.0f && flying()) {
        t -= GetRuntime().GetTime().DeltaTime();
        co_await Engine::NextFrame();
    }
    // Only a flight that ran out of time is ended here. If the projectile stopped flying earlier,
    // t is still positive and it is left as it is.
    if (t <= 0.0f && projectile) projectile->Host().SetActive(false);
}

void ProjectileWeapon::ProjectileOnHit(Engine::SceneObject* target, const ProjectileContact& contact) {
    // Destroyable props take double damage: a hit worth 10 removes 20. OnHit is raised afterwards
    // for any target, including null.
    if (target && target->CompareTag("DestroyableObject"))
        if (auto* prop = target->GetComponent<Environment::DestroyableObject>()) prop->ApplyDamage(2 * GetDamage());
    OnHit.Invoke(this, target, contact.point);
}

void ProjectileWeapon::OnDestroy() {
    Weapon::OnDestroy();
    if (listening) Events::EventManager::OnCharacterDead.RemoveListener({this, &ProjectileWeapon::OnCharacterDead});
    listening = false;
    if (!pool) return;
    if (Engine::SceneObject* parent = pool->Parent()) GetRuntime().Destroy(*parent);
    // Seated and launched projectiles were moved out from under the pool's parent, so destroying
    // that parent does not reach them and they are destroyed one by one.
    for (const auto& p : pool->GetPool())
        if (p) GetRuntime().Destroy(p->Host());
}

THICKET_COMPONENT(ProjectileWeapon)

}  // namespace Development::Weapons
