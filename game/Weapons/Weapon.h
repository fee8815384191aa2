#pragma once
#include <string>
#include <vector>

#include "Events/Event.h"
#include "Interface/IDamageable.h"
#include "Weapons/IOwnedBy.h"
#include "engine/core/SceneObject.h"

namespace Engine {
class Collider;
class MeshRenderer;
}  // namespace Engine
namespace Development::Environment {
class Transparency;
}
namespace Development::Character {
class Invisibility;
}

namespace Engine {
class Animator;
}

namespace Development::Weapons {

class Weapon;
class IShooter;

using HitHandler = Events::Event<Weapon*, Engine::SceneObject*, Engine::Vector3>;
using ReloadHandler = Events::Event<Weapon*>;
using RangeHandler = Events::Event<Weapon*, float>;
using AmmoAmountHandler = Events::Event<Weapon*, int>;
using ShootHandler = Events::Event<Weapon*>;

// Everything a weapon has whatever delivers its hits: the holder and its refill, the delay
// between shots, the reload, the damage of one hit with its critical roll, the range, the perk
// flags for side and back companions, and the owning character.
class Weapon : public Engine::Component, public Interface::IDamageable, public IOwnedBy {
public:
    HitHandler OnHit;
    ShootHandler OnShoot;  // raised by the shooter once per volley
    ReloadHandler OnReloaded;
    RangeHandler OnRangeChanged;
    AmmoAmountHandler CurrentBulletInHolderChanged;

    Engine::Ref<Engine::SceneObject> barrel;  // muzzle point
    std::string Name;                          // one of the seven known WeaponNames
    int MaxBulletsCount = 0;
    int CurrentBulletsCount = 0;  // never consumed: reloads refill the holder without limit
    int MaxBulletsInHolder = 0;
    float ShotDelay = 0;  // seconds between shots
    int BaseDamage = 0;
    float Crit = 1;        // critical multiplier
    float CritChance = 0;  // probability of a critical hit
    float CurrentShotDelay = 0;
    bool SideShot = false;  // companions at +90 and -90 degrees
    bool BackShot = false;  // a companion fired backwards
    float ReloadTime = 0;
    float CurrentReloadTime = 0;  // > 0 while reloading

    ~Weapon() override;

    // IDamageable: one read rolls the critical hit anew.
    int GetBaseDamage() const override { return BaseDamage; }
    void SetBaseDamage(int value) override { BaseDamage = value; }
    int GetDamage() override;
    DamageType GetDamageType() const override { return damageType; }
    void SetDamageType(DamageType value) override { damageType = value; }
    // IOwnedBy
    Engine::SceneObject* GetOwner() const override { return owner.Get(); }
    void SetOwner(Engine::SceneObject* value) override;

    int CurrentBulletsInHolder() const { return currentBulletsInHolder; }
    // Stores the value clamped to 0..MaxBulletsInHolder and always notifies.
    void SetCurrentBulletsInHolder(int value);
    float Range() const { return range; }
    void SetRange(float value);
    int TotalDamage() const { return totalDamage; }
    IShooter* Shooter() const { return shooter; }
    const std::vector<Engine::Ref<Engine::MeshRenderer>>& Renderers() const { return renderers; }
    Environment::Transparency* Transparency() const { return transparency.Get(); }
    void SetRendererState(bool state);

    virtual bool CantShoot() const;
    virtual void Shoot() = 0;
    // The reload routine, for the caller to start on this weapon.
    virtual Engine::Routine Reload();
    void InitDefaultBulletsAmount();
    Engine::SceneObject* GetBarrel() const { return barrel.Get(); }
    // Brings the animated bones above `part` (this weapon or a part of it, such as the barrel)
    // to the pose a drawn frame would show, before a rule reads where the part is: where nobody
    // watches the picture the bones are written only on demand.
    void PoseAbove(const Engine::SceneObject& part) const;

    void VisitFields(Engine::FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDestroy() override;

protected:
    // The owner's collider, looked up once per owner.
    Engine::Collider* OwnerCollider();
    // The owner's hiding, looked up once per owner; null for an owner without one.
    Character::Invisibility* OwnerInvisibility();

    IShooter* shooter = nullptr;

private:
    void OnHitHandler(Weapon* weapon, Engine::SceneObject* target, Engine::Vector3 point);

    Engine::Ref<Engine::SceneObject> owner;
    Engine::Ref<Engine::Collider> ownerCollider;
    Engine::Ref<Character::Invisibility> ownerInvisibility;
    bool ownerInvisibilityLooked = false;
    // The animator that moves this weapon, looked up again when the weapon changes parent.
    mutable Engine::Ref<Engine::Animator> animator;
    mutable const Engine::SceneObject* animatorLookedUnder = nullptr;
    std::vector<Engine::Ref<Engine::MeshRenderer>> renderers;
    Engine::Ref<Environment::Transparency> transparency;
    DamageType damageType = DamageType::Simple;
    int currentBulletsInHolder = 0;
    float range = 0;
    int totalDamage = 0;
};

}  // namespace Development::Weapons
