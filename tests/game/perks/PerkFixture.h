#pragma once
#include <gtest/gtest.h>

#include <string>

#include "Character/Character.h"
#include "Character/PerkManager.h"
#include "Weapons/ProjectileWeapon.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/services/RemoteSettings.h"
#include "support/TestSupport.h"

namespace Testing {

using Fighter = Development::Character::Character;

// A small physical world of the test data with the balance repositories (perk defaults: every
// offered perk available; health 20, speed 0.5, ammo 2, damage 15 %, range 1.5, reload 0.2 s)
// and a remote settings service the test can fill. Characters are built in code: collider,
// info, score, character, shoot and movement controllers, perk manager; the test pistol holds 6,
// reaches 10 at speed 20 and reloads in 1.5 s.
class PerkWorld : public ::testing::Test {
protected:
    explicit PerkWorld(bool withRepositories = true);

    // A character at `position` whose first frame has run; armed with `weapon` unless empty.
    Fighter* SpawnCharacter(const std::string& name, Engine::Vector3 position = {},
                            const std::string& weapon = "TestWeapons\\Pistol");
    Development::Character::PerkManager* PerksOf(Fighter* character) {
        return character->GetComponent<Development::Character::PerkManager>();
    }
    Development::Weapons::ProjectileWeapon* WeaponOf(Fighter* character);
    // Remote values in force from the next completion on (delivered at once).
    void Remote(const std::string& document) { ASSERT_TRUE(remote->ApplyDocument(document)); }
    void Frames(int count) { t.Frames(count); }

    TestRuntime t;
    Engine::PhysicsWorld* world = nullptr;
    Engine::RemoteSettings* remote = nullptr;
};

}  // namespace Testing
