#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Weapons/ProjectileWeapon.h"
#include "engine/physics/PhysicsWorld.h"
#include "support/TestSupport.h"

namespace Testing {

// The game's own data folder (data/), a physical world and the balance repositories from
// data/Resources/Balance, ready after one frame.
class ContentWorld : public ::testing::Test {
protected:
    ContentWorld();
    ~ContentWorld() override;

    // A character-sized capsule tagged "Player" at `position`, facing +z, as projectiles see a
    // character (it stops them; a piercing one passes through).
    Engine::SceneObject& Body(const std::string& name, Engine::Vector3 position, bool withCollider = true);
    // Clones the weapon template into `owner`'s hands (at hand height, a little in front), owner
    // set; its first frame has not run yet.
    Development::Weapons::ProjectileWeapon* Arm(Engine::SceneObject& owner, const std::string& weaponTemplate);
    // Every projectile of the weapon's pool flying right now.
    std::vector<Development::Weapons::Projectile*> Flying(Development::Weapons::ProjectileWeapon* weapon) const;
    Engine::SceneObject& Wall(Engine::Vector3 center, Engine::Vector3 size);

    TestRuntime t{THICKET_SOURCE_DATA_DIR};
    Engine::PhysicsWorld* world = nullptr;
};

// The seven weapon templates, by file name.
inline const std::vector<std::string>& WeaponTemplates() {
    static const std::vector<std::string> names{"Weapons\\BigBoy",    "Weapons\\Coach", "Weapons\\Quadzooka",
                                                "Weapons\\Siege",     "Weapons\\Tesla", "Weapons\\Typer",
                                                "Weapons\\Wesson"};
    return names;
}

}  // namespace Testing
