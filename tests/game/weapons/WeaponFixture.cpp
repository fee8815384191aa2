/*
 * Sets up the small physical scene that tests fire weapons in: a physics world, the balance
 * repositories, and characters, weapons and walls on request. A weapon hangs under its character
 * and stays without its values until the test runs a frame, so the usual order is spawn, arm, one
 * frame, shoot. Flying then reads the weapon's pool to show what is in the air.
 */
#include "WeaponFixture.h"

#include "Character/PlayerInfo.h"
#include "Character/Score.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"

namespace Testing {

WeaponWorld::WeaponWorld() {
    world = &t.runtime.AddSystem<Engine::PhysicsWorld>(t.runtime);
    t.runtime.Instantiate(t.runtime.Resources().RequireTemplate("Balance\\Repositories"));
    t.Frames(1);
}

Fighter* WeaponWorld::SpawnCharacter(const std::string& name, Engine::Vector3 position) {
    Engine::SceneObject& o = t.runtime.CreateObject(name);
    o.SetTag("Player");
    o.SetLayer(t.runtime.GetLayers().NameToLayer("Player"));
    o.SetPosition(position);
    auto* capsule = o.AddComponent<Engine::CapsuleCollider>();
    capsule->SetRadius(0.5f);
    capsule->SetHeight(2.0f);
    // With height 2 and the centre at 1 the capsule spans y 0 to 2, so the character's position is
    // at its feet and the weapon, one unit up, sits at mid-height.
    capsule->SetCenter({0, 1, 0});
    o.AddComponent<Development::Character::PlayerInfo>();
    o.AddComponent<Development::Character::Score>();
    auto* character = o.AddComponent<Fighter>();
    character->Name = "Bob";  // a name the repositories know
    return character;
}

Development::Weapons::ProjectileWeapon* WeaponWorld::Arm(Fighter* character, const std::string& weaponTemplate) {
    Engine::SceneObject& w = t.runtime.Instantiate(t.runtime.Resources().RequireTemplate(weaponTemplate), &character->Host());
    w.SetLocalPosition({0, 1, 0});
    auto* weapon = w.GetComponent<Development::Weapons::ProjectileWeapon>();
    weapon->SetOwner(&character->Host());
    return weapon;
}

// A projectile held kinematic or switched off is left out, as is an empty pool entry.
std::vector<Development::Weapons::Projectile*> WeaponWorld::Flying(Development::Weapons::ProjectileWeapon* weapon) {
    std::vector<Development::Weapons::Projectile*> result;
    for (const auto& p : weapon->Pool()->GetPool())
        if (p && p->Host().ActiveInHierarchy() && p->Body() && !p->Body()->IsKinematic()) result.push_back(p.Get());
    return result;
}

Engine::SceneObject& WeaponWorld::Wall(Engine::Vector3 center, Engine::Vector3 size) {
    Engine::SceneObject& o = t.runtime.CreateObject("Wall");
    o.SetPosition(center);
    o.AddComponent<Engine::BoxCollider>()->SetSize(size);
    return o;
}

}  // namespace Testing
