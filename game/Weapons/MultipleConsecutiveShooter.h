/*
 * Settings and state of a firing pattern that is also a scene component. The volley count and both
 * delays go through VisitFields, while the burst flag and the handles to owner, barrel and weapon
 * stay out of it. SetIsShooting writes the flag and nothing else, so it starts no burst by itself.
 */
#pragma once
#include "Weapons/IShooter.h"
#include "engine/core/SceneObject.h"

namespace Development::Weapons {

// Fires the projectiles of each volley one after another along the owner's facing.
class MultipleConsecutiveShooter : public Engine::Component, public IShooter {
public:
    float DelayBetweenProjectiles = 0.1f;
    int Shots = 1;  // volleys per burst
    float DelayBetweenShots = 0.1f;

    bool IsShooting() const override { return isShooting; }
    void SetIsShooting(bool value) override { isShooting = value; }
    void Shoot() override;
    void SetWeapon(ProjectileWeapon* weapon, Engine::SceneObject* barrel) override;

    void VisitFields(Engine::FieldVisitor& v) override {
        v("DelayBetweenProjectiles", DelayBetweenProjectiles);
        v("Shots", Shots);
        v("DelayBetweenShots", DelayBetweenShots);
    }

private:
    Engine::Routine MultipleShot();

    bool isShooting = false;
    Engine::Ref<Engine::SceneObject> owner;
    Engine::Ref<Engine::SceneObject> barrel;
    Engine::Ref<ProjectileWeapon> weapon;
};

}  // namespace Development::Weapons
