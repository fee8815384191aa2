#pragma once
#include "Interface/IDamageable.h"
#include "Weapons/IOwnedBy.h"
#include "engine/core/SceneObject.h"

namespace Development::Room {
class RoomManager;
}

namespace Development::Weapons {

// Rides on a projectile: every collision (a wall as well as a character, every bounce) damages
// each character of the match within Radius of the blast, except its owner.
class CollisionExplosion : public Engine::Component, public Interface::IDamageable, public IOwnedBy {
public:
    // Shown when no effect template is set, so that a blast is always seen.
    static constexpr const char* DefaultEffectResource = "Effects\\Explosion";
    static constexpr float EffectLifetime = 2.5f;  // seconds before the effect clone is destroyed

    int BaseDamage = 0;
    float Radius = 0;  // world units
    Engine::Ref<Engine::SceneObject> ExplosionEffect;  // template; may be unset

    int GetBaseDamage() const override { return BaseDamage; }
    void SetBaseDamage(int value) override { BaseDamage = value; }
    int GetDamage() override { return BaseDamage; }
    DamageType GetDamageType() const override { return damageType; }
    void SetDamageType(DamageType value) override { damageType = value; }
    Engine::SceneObject* GetOwner() const override { return owner.Get(); }
    void SetOwner(Engine::SceneObject* value) override { owner = Engine::Ref<Engine::SceneObject>(value); }

    void VisitFields(Engine::FieldVisitor& v) override {
        v("BaseDamage", BaseDamage);
        v("Radius", Radius);
        v("ExplosionEffect", ExplosionEffect);
    }
    void Awake() override;
    void OnCollisionEnter(const Engine::Collision& collision) override;

    // Damages every character in reach of `center` (the owner excepted).
    void Explode(Engine::Vector3 center);

private:
    void ShowEffect(Engine::Vector3 center);

    Engine::Ref<Room::RoomManager> roomManager;
    Engine::Ref<Engine::SceneObject> owner;
    DamageType damageType = DamageType::Simple;
};

}  // namespace Development::Weapons
