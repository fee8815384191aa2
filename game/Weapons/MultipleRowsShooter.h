#pragma once
#include "Weapons/IShooter.h"
#include "engine/core/SceneObject.h"

namespace Development::Weapons {

// Fires each volley at once as a horizontal fan, `Angle` degrees between neighbouring lanes.
class MultipleRowsShooter : public Engine::Component, public IShooter {
public:
    int Shots = 1;
    float DelayBetweenShots = 0.1f;
    float Angle = 10;

    bool IsShooting() const override { return isShooting; }
    void SetIsShooting(bool value) override { isShooting = value; }
    void Shoot() override;
    // Fixes the fan's leftmost lane from the weapon's projectile count at this moment.
    void SetWeapon(ProjectileWeapon* weapon, Engine::SceneObject* barrel) override;
    int LaneBound() const { return laneBound; }

    void VisitFields(Engine::FieldVisitor& v) override {
        v("Shots", Shots);
        v("DelayBetweenShots", DelayBetweenShots);
        v("Angle", Angle);
    }
    void OnEnable() override { isShooting = false; }

private:
    Engine::Routine MultipleShot();

    bool isShooting = false;
    int laneBound = 0;
    Engine::Ref<Engine::SceneObject> owner;
    Engine::Ref<Engine::SceneObject> barrel;
    Engine::Ref<ProjectileWeapon> weapon;
};

}  // namespace Development::Weapons
