/*
 * Builds the small world the content tests play in. The constructor adds physics, spawns the
 * balance repositories and runs one frame, so a test body starts with both in place. Body and Wall
 * then place things that can be hit, Arm hangs a weapon on a body, and Flying reads that weapon's
 * projectile pool back.
 */
#include "ContentFixture.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"

namespace Testing {

ContentWorld::ContentWorld() {
    world = &t.runtime.AddSystem<Engine::PhysicsWorld>(t.runtime);
    t.runtime.Instantiate(t.runtime.Resources().RequireTemplate("Balance\\Repositories"));
    t.Frames(1);
}

ContentWorld::~ContentWorld() = default;

Engine::SceneObject& ContentWorld::Body(const std::string& name, Engine::Vector3 position, bool withCollider) {
    Engine::SceneObject& o = t.runtime.CreateObject(name);
    o.SetTag("Player");
    o.SetLayer(t.runtime.GetLayers().NameToLayer("Player"));
    o.SetPosition(position);
    if (withCollider) {
        auto* capsule = o.AddComponent<Engine::CapsuleCollider>();
        capsule->SetRadius(0.5f);
        capsule->SetHeight(2.0f);
        // Raised by half the height, so `position` is the character's feet and not its middle.
        capsule->SetCenter({0, 1, 0});
    }
    return o;
}

Development::Weapons::ProjectileWeapon* ContentWorld::Arm(Engine::SceneObject& owner, const std::string& weaponTemplate) {
    Engine::SceneObject& w = t.runtime.Instantiate(t.runtime.Resources().RequireTemplate(weaponTemplate), &owner);
    w.SetLocalPosition({0.0f, 1.1f, 0.35f});
    auto* weapon = w.GetComponent<Development::Weapons::ProjectileWeapon>();
    // Null when the template has no ProjectileWeapon: the clone still hangs on the owner, and the
    // caller gets the null back.
    if (weapon) weapon->SetOwner(&owner);
    return weapon;
}

std::vector<Development::Weapons::Projectile*> ContentWorld::Flying(Development::Weapons::ProjectileWeapon* weapon) const {
    std::vector<Development::Weapons::Projectile*> result;
    if (!weapon || !weapon->Pool()) return result;
    // The pool also holds projectiles that are not in flight, so only active ones with a
    // non-kinematic body count.
    for (const auto& p : weapon->Pool()->GetPool())
        if (p && p->Host().ActiveInHierarchy() && p->Body() && !p->Body()->IsKinematic()) result.push_back(p.Get());
    return result;
}

Engine::SceneObject& ContentWorld::Wall(Engine::Vector3 center, Engine::Vector3 size) {
    Engine::SceneObject& o = t.runtime.CreateObject("Wall");
    o.SetPosition(center);
    o.AddComponent<Engine::BoxCollider>()->SetSize(size);
    return o;
}

}  // namespace Testing
