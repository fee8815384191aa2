#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Character/Character.h"
#include "Weapons/ProjectileWeapon.h"
#include "engine/physics/PhysicsWorld.h"
#include "support/TestSupport.h"

namespace Testing {

using Fighter = Development::Character::Character;

// A small physical world with the balance repositories, characters and weapons built in code.
// Test weapons use the repositories' test values: holder 6, range 10, speed 20, reload 1.5 s.
class WeaponWorld : public ::testing::Test {
protected:
    WeaponWorld();

    // A character standing at `position`, facing +z: capsule collider, character, info, score.
    Fighter* SpawnCharacter(const std::string& name, Engine::Vector3 position);
    // Clones a test weapon into the character's hands (owner set, first frame not yet run).
    Development::Weapons::ProjectileWeapon* Arm(Fighter* character, const std::string& weaponTemplate);
    // Every projectile of the weapon's pool that is flying right now.
    std::vector<Development::Weapons::Projectile*> Flying(Development::Weapons::ProjectileWeapon* weapon);
    Engine::SceneObject& Wall(Engine::Vector3 center, Engine::Vector3 size);

    TestRuntime t;
    Engine::PhysicsWorld* world = nullptr;
};

}  // namespace Testing
