/*
 * Carries a blade around its owner and deals damage through its trigger collider. LateUpdate turns
 * a direction vector and places the blade along it from the centre of the owner's collider, so
 * without that collider the blade stays put. The death listener added in Awake destroys the blade
 * with its owner and is removed in OnDestroy.
 */
#include "Weapons/SpinningSword.h"

#include "Character/Character.h"
#include "Character/ITakeDamage.h"
#include "Events/EventManager.h"
#include "Weapons/DamageTaker.h"
#include "engine/core/Runtime.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

namespace Development::Weapons {

void SpinningSword::Awake() {
    collider = GetComponent<Engine::Collider>();
    Events::EventManager::OnCharacterDead.AddListener({this, &SpinningSword::OnDie});
}

void SpinningSword::OnDestroy() { Events::EventManager::OnCharacterDead.RemoveListener({this, &SpinningSword::OnDie}); }

void SpinningSword::Start() {
    if (collider) collider->SetIsTrigger(true);
}

void SpinningSword::SetOwner(Engine::SceneObject* value) {
    owner = Engine::Ref<Engine::SceneObject>(value);
    // Drops the previous owner's collider so the next line looks it up afresh. The blade's own
    // collider is found in Awake; if SetOwner comes earlier, no pair is ignored.
    ownerCollider = {};
    Engine::Collider* theirs = OwnerCollider();
    auto* world = GetRuntime().GetSystem<Engine::PhysicsWorld>();
    if (world && collider && theirs) world->IgnoreCollision(*collider, *theirs, true);
}

Engine::Collider* SpinningSword::OwnerCollider() {
    if (!ownerCollider && owner) ownerCollider = owner->GetComponent<Engine::Collider>();
    return ownerCollider.Get();
}

void SpinningSword::LateUpdate() {
    const float degrees = RotationSpeed * GetRuntime().GetTime().DeltaTime();
    // At 180 degrees per second a 0.02 s frame turns it 3.6 degrees. Normalizing keeps rounding
    // errors from slowly changing the orbit radius.
    RotationVector = (Engine::Quaternion::AngleAxis(degrees, Engine::Vector3::Up()) * RotationVector).Normalized();
    Engine::Collider* around = OwnerCollider();
    if (!around) return;
    const Engine::Vector3 c = around->Bounds().Center();
    Host().SetPosition({c.x + RotationVector.x * Distance, c.y, c.z + RotationVector.z * Distance});
    Host().SetRotation(Engine::Quaternion::LookRotation(RotationVector));  // the blade points outward
}

void SpinningSword::OnTriggerEnter(Engine::Collider& other) {
    if (&other.Host() == owner.Get()) return;  // the pair is ignored; this covers a late owner change
    if (Character::ITakeDamage* taker = FindDamageTaker(other.Host())) taker->TakeDamage(this);
}

void SpinningSword::OnDie(Character::Character* character, Interface::IDamageable*) {
    // The event reports any character's death, so the dead one is compared with the owner.
    if (character && owner && &character->Host() == owner.Get()) GetRuntime().Destroy(Host());
}

THICKET_COMPONENT(SpinningSword)

}  // namespace Development::Weapons
