/*
 * Builds the small world the perk tests run in and the characters they act on. The constructor
 * adds physics, remote settings and, if asked, the balance repositories, then runs a frame.
 * SpawnCharacter clones a prototype, mounts the weapon through the shoot controller and runs
 * another frame.
 */
#include "PerkFixture.h"

#include "Character/IPlayerController.h"
#include "Character/PlayerController.h"
#include "Character/PlayerInfo.h"
#include "Character/Score.h"
#include "Character/ShootController.h"
#include "engine/physics/CapsuleCollider.h"

namespace Testing {

using namespace Development;

PerkWorld::PerkWorld(bool withRepositories) {
    world = &t.runtime.AddSystem<Engine::PhysicsWorld>(t.runtime);
    remote = &t.runtime.AddSystem<Engine::RemoteSettings>();
    // Must precede any character, because perks read their values on creation.
    if (withRepositories) t.runtime.Instantiate(t.runtime.Resources().RequireTemplate("Balance\\Repositories"));
    t.Frames(1);
}

Fighter* PerkWorld::SpawnCharacter(const std::string& name, Engine::Vector3 position, const std::string& weapon) {
    // Built as a template and cloned, so every part finds the others on creation.
    Engine::SceneObject prototype(name);
    prototype.SetTag("Player");
    prototype.SetLayer(t.runtime.GetLayers().NameToLayer("Player"));
    auto* capsule = prototype.AddComponent<Engine::CapsuleCollider>();
    capsule->SetRadius(0.5f);
    capsule->SetHeight(2.0f);
    capsule->SetCenter({0, 1, 0});
    prototype.AddComponent<Character::PlayerInfo>();
    prototype.AddComponent<Character::Score>();
    prototype.AddComponent<Fighter>()->Name = "Bob";
    prototype.AddComponent<Character::ShootController>();
    prototype.AddComponent<Character::PlayerController>();
    prototype.AddComponent<Character::PerkManager>();
    Engine::SceneObject& o = t.runtime.Instantiate(prototype, position, Engine::Quaternion::Identity());
    auto* character = o.GetComponent<Fighter>();
    if (!weapon.empty())
        character->ShootController->SetWeapon(t.runtime.Resources().RequireTemplate(weapon).GetComponent<Weapons::Weapon>());
    // Until this first frame a character's maximum health is 0.
    t.Frames(1);
    return character;
}

// The cast gives null for a weapon of any other class, so tests call this for characters armed
// with a projectile weapon.
Weapons::ProjectileWeapon* PerkWorld::WeaponOf(Fighter* character) {
    return dynamic_cast<Weapons::ProjectileWeapon*>(character->ShootController->Weapon.Get());
}

}  // namespace Testing
