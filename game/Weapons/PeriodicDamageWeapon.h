#pragma once
#include "engine/core/SceneObject.h"

namespace Development::Weapons {

class ProjectileWeapon;

// On a weapon: at its first frame every projectile of the weapon's pool gets a poisoning body
// with these values, the weapon's owner and the weapon's damage type.
class PeriodicDamageWeapon : public Engine::Component {
public:
    // After the weapon's own first frame, which settles its owner and values.
    static constexpr int ExecutionOrder = 10;

    float Delay = 0;     // seconds between ticks
    float Duration = 0;  // seconds of one application
    int BaseDamage = 0;  // per tick

    void AddPeriodicDamageForProjectiles();

    void VisitFields(Engine::FieldVisitor& v) override {
        v("Delay", Delay);
        v("Duration", Duration);
        v("BaseDamage", BaseDamage);
    }
    void Awake() override;
    void Start() override { AddPeriodicDamageForProjectiles(); }

private:
    Engine::Ref<ProjectileWeapon> weapon;
};

}  // namespace Development::Weapons
