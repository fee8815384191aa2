#pragma once

namespace Engine {
class SceneObject;
}

namespace Development::Weapons {

class ProjectileWeapon;

// The firing pattern of a projectile weapon: a component on the weapon's object.
class IShooter {
public:
    virtual ~IShooter() = default;
    // A burst is running.
    virtual bool IsShooting() const = 0;
    virtual void SetIsShooting(bool value) = 0;
    // Starts one burst.
    virtual void Shoot() = 0;
    // Binds the shooter to its weapon and muzzle point (at the weapon's first frame).
    virtual void SetWeapon(ProjectileWeapon* weapon, Engine::SceneObject* barrel) = 0;
};

}  // namespace Development::Weapons
