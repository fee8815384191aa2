#pragma once
#include "Weapons/DamageType.h"
#include "Weapons/IOwnedBy.h"
#include "engine/core/SceneObject.h"

namespace Development::Weapons {

class PeriodicDamage;

// Rides on a projectile: a character it touches is infected with its owner's PeriodicDamage
// (added on first contact, restarted by later ones).
class PeriodicalDamageBody : public Engine::Component, public IOwnedBy {
public:
    float Delay = 0;     // seconds between ticks
    float Duration = 0;  // seconds of one application
    int BaseDamage = 0;  // per tick

    DamageType GetDamageType() const { return damageType; }
    void SetDamageType(DamageType value) { damageType = value; }
    Engine::SceneObject* GetOwner() const override { return owner.Get(); }
    void SetOwner(Engine::SceneObject* value) override { owner = Engine::Ref<Engine::SceneObject>(value); }

    // Infects `target` when it takes damage; returns the effect started, or null.
    PeriodicDamage* AddPeriodicDamage(Engine::SceneObject& target);

    void VisitFields(Engine::FieldVisitor& v) override {
        v("Delay", Delay);
        v("Duration", Duration);
        v("BaseDamage", BaseDamage);
    }
    void OnCollisionEnter(const Engine::Collision& collision) override;

private:
    Engine::Ref<Engine::SceneObject> owner;
    DamageType damageType = DamageType::Simple;
};

}  // namespace Development::Weapons
