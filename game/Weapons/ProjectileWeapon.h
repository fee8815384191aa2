#pragma once
#include <memory>
#include <vector>

#include "Weapons/Pool.h"
#include "Weapons/Projectile.h"
#include "Weapons/Weapon.h"

namespace Development::Weapons {

// The concrete weapon: a fixed pool of projectiles, some seated in visible slots on the model,
// one bullet per shot, and a shooter that decides how many leave, where and when.
class ProjectileWeapon : public Weapon {
public:
    static constexpr int PoolSize = 40;

    float Force = 0;  // launch speed, units per second
    Engine::Ref<Engine::SceneObject> projectilePrefab;
    int projectileCount = 1;  // projectiles per volley
    std::vector<Engine::Ref<Engine::SceneObject>> ProjectileSlots;
    bool Throwing = true;  // whether waiting projectiles in the slots are drawn

    ~ProjectileWeapon() override;

    Weapons::Pool<Projectile>* Pool() const { return pool.get(); }
    int GetProjectileCount() const { return projectileCount; }
    void SetProjectileCount(int value) { projectileCount = value; }

    void Shoot() override;
    // Launches one projectile from `position` (or from its slot) along `direction`.
    void SpawnProjectile(Engine::Vector3 position, Engine::Vector3 direction);
    void FillProjectileSlots(bool enableRenderer);

    void VisitFields(Engine::FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    Engine::Routine ControlProjectileRange(Engine::Ref<Projectile> projectile);
    void ProjectileOnHit(Engine::SceneObject* target, const ProjectileContact& contact);
    // The pool's projectiles told of a death, in pool order, from the place in the game's
    // listeners where each of theirs would stand.
    void OnCharacterDead(Character::Character* character, Interface::IDamageable* damageable);

    bool listening = false;  // to the game's death event, for the pool

    std::unique_ptr<Weapons::Pool<Projectile>> pool;
    std::vector<Engine::Ref<Projectile>> projectiles;  // seated projectile per slot
};

}  // namespace Development::Weapons
