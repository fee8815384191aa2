/*
 * Keeps the ammunition, timing, damage and owner state that concrete weapons build on. Start loads
 * the values from the repositories by the weapon's name and fills the holder. CantShoot then gates
 * shots on the reload, the shot delay and the bullets left. A derived class has to count
 * CurrentShotDelay down, start the Reload routine and raise OnHit, which this class also listens
 * to for its damage total.
 */
#include "Weapons/Weapon.h"

#include "Character/Invisibility.h"
#include "Environment/Transparency.h"
#include "Weapons/Repositories/WeaponRepositories.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/Animator.h"

namespace Development::Weapons {

using namespace Repositories;

namespace {
// A repository every weapon needs at its first frame; its absence is a set-up error.
template <class R>
R& Require() {
    R* r = R::Instance();
    if (!r) throw Engine::InvalidOperationException("the weapon value repositories are missing");
    return *r;
}
}  // namespace

Weapon::~Weapon() = default;

void Weapon::VisitFields(Engine::FieldVisitor& v) {
    v("barrel", barrel);
    v("Name", Name);
    v("MaxBulletsCount", MaxBulletsCount);
    v("DamageType", damageType);
    v("Crit", Crit);
}

void Weapon::SetOwner(Engine::SceneObject* value) {
    owner = Engine::Ref<Engine::SceneObject>(value);
    // The cached lookups belong to the previous owner, so they are dropped and repeated on demand.
    ownerCollider.Reset();
    ownerInvisibility.Reset();
    ownerInvisibilityLooked = false;
}

Character::Invisibility* Weapon::OwnerInvisibility() {
    // The flag tells an owner without Invisibility from one not yet searched, so a null result is
    // not looked up again.
    if (!ownerInvisibilityLooked && owner) {
        ownerInvisibility = Engine::Ref<Character::Invisibility>(owner->GetComponent<Character::Invisibility>());
        ownerInvisibilityLooked = true;
    }
    return ownerInvisibility.Get();
}

void Weapon::PoseAbove(const Engine::SceneObject& part) const {
    const Engine::SceneObject* parent = Host().Parent();
    // The parent pointer is only compared, never followed. A search that finds no animator is
    // remembered too, and repeated only under a new parent.
    if (parent != animatorLookedUnder) {
        animatorLookedUnder = parent;
        animator = Engine::Ref<Engine::Animator>(parent ? Engine::Animator::Above(*parent) : nullptr);
    }
    if (Engine::Animator* a = animator.Get()) a->ApplyPoseAbove(part);
}

Engine::Collider* Weapon::OwnerCollider() {
    if (!ownerCollider && owner) ownerCollider = Engine::Ref<Engine::Collider>(owner->GetComponent<Engine::Collider>());
    return ownerCollider.Get();
}

void Weapon::SetRendererState(bool state) {
    for (auto& r : renderers)
        if (r) r->SetEnabled(state);
}

int Weapon::GetDamage() {
    // Without a critical chance no random number is drawn.
    if (CritChance <= 0.0f) return BaseDamage;
    const float r = GetRuntime().GetRandom().Value();
    const float multiplier = r <= CritChance ? Crit : 1.0f;
    // The fraction is cut off: 15 times 1.5 is 22.5 and deals 22.
    return static_cast<int>(static_cast<float>(BaseDamage) * multiplier);
}

void Weapon::SetCurrentBulletsInHolder(int value) {
    int stored = value < MaxBulletsInHolder ? value : MaxBulletsInHolder;
    // Checked after the upper limit, so even a negative holder size stores 0.
    if (stored < 0) stored = 0;
    currentBulletsInHolder = stored;
    CurrentBulletInHolderChanged.Invoke(this, stored);
}

void Weapon::SetRange(float value) {
    range = value;
    OnRangeChanged.Invoke(this, value);
}

bool Weapon::CantShoot() const {
    return CurrentReloadTime > 0.0f || CurrentShotDelay > 0.0f || currentBulletsInHolder <= 0;
}

Engine::Routine Weapon::Reload() {
    CurrentReloadTime = ReloadTime;
    // A ReloadTime of zero skips the loop and refills at once. While the time is positive,
    // CantShoot blocks further shots.
    while (CurrentReloadTime > 0.0f) {
        CurrentReloadTime -= GetRuntime().GetTime().DeltaTime();
        co_await Engine::NextFrame();
    }
    // Refilled before OnReloaded, so its listeners already see the full holder.
    SetCurrentBulletsInHolder(MaxBulletsInHolder);
    OnReloaded.Invoke(this);
}

void Weapon::InitDefaultBulletsAmount() {
    // A maximum of 60 with a holder of 6 leaves 54 outside the holder.
    CurrentBulletsCount = MaxBulletsCount - MaxBulletsInHolder;
    SetCurrentBulletsInHolder(MaxBulletsInHolder);
}

void Weapon::Awake() {
    // A missing barrel is only reported; MuzzleOf falls back to the weapon's own object.
    if (!barrel) Engine::Debug::LogWarning("Нет компонента barrel.");
    renderers.clear();
    for (auto* r : Host().GetComponentsInChildren<Engine::MeshRenderer>(true)) renderers.emplace_back(r);
    transparency = Engine::Ref<Environment::Transparency>(GetComponent<Environment::Transparency>());
    // Paired with the removal in OnDestroy, so overrides of either method have to call the base
    // version.
    OnHit.AddListener({this, &Weapon::OnHitHandler});
}

void Weapon::OnEnable() {
    CurrentShotDelay = 0;
    CurrentReloadTime = 0;
    InitDefaultBulletsAmount();
}

void Weapon::Start() {
    // The lookups go by Name, which must be set before Start. A missing repository throws and
    // leaves the later values unloaded.
    BaseDamage = Require<WeaponDamageRepository>().GetWeaponDamage(*this);
    SetRange(static_cast<float>(Require<WeaponRangeRepository>().GetWeaponRange(*this)));
    MaxBulletsInHolder = Require<WeaponBulletsInHolderRepository>().GetWeaponBulletsInHolder(*this);
    ReloadTime = Require<WeaponReloadTimeRepository>().GetWeaponReloadTime(*this);
    ShotDelay = Require<WeaponFireRateRepository>().GetWeaponFireRate(*this);
    CritChance = static_cast<float>(Require<WeaponCriticalChanceRepository>().GetWeaponCriticalChance(*this));
    // The holder size has only just been loaded, so the fill made in OnEnable is done again with
    // it.
    InitDefaultBulletsAmount();
}

void Weapon::OnDestroy() { OnHit.RemoveListener({this, &Weapon::OnHitHandler}); }

void Weapon::OnHitHandler(Weapon* weapon, Engine::SceneObject*, Engine::Vector3) {
    // Counts once per OnHit, whatever was struck, even when the target is null.
    if (weapon) totalDamage += weapon->GetDamage();
}

}  // namespace Development::Weapons
