#include "Weapons/CollisionExplosion.h"

#include "Character/Character.h"
#include "Room/RoomManager.h"
#include "engine/core/Runtime.h"

namespace Development::Weapons {

void CollisionExplosion::Awake() {
    roomManager = Engine::Ref<Room::RoomManager>(GetRuntime().FindObjectOfType<Room::RoomManager>());
}

void CollisionExplosion::OnCollisionEnter(const Engine::Collision&) { Explode(Host().Position()); }

void CollisionExplosion::Explode(Engine::Vector3 center) {
    ShowEffect(center);
    if (!roomManager) return;
    // By index: a death raises events whose listeners may change the list.
    auto& characters = roomManager->Characters;
    for (size_t i = 0; i < characters.size(); ++i) {
        Character::Character* character = characters[i].Get();
        if (!character || &character->Host() == owner.Get()) continue;
        if (Engine::Vector3::Distance(center, character->Host().Position()) <= Radius) character->TakeDamage(this);
    }
}

void CollisionExplosion::ShowEffect(Engine::Vector3 center) {
    const Engine::SceneObject* effect = ExplosionEffect.Get();
    if (!effect) effect = GetRuntime().Resources().LoadTemplate(DefaultEffectResource);
    if (!effect) return;
    // The runtime's timed destroy, not a routine of ours: this projectile may be switched off by
    // the very collision that set it off.
    Engine::SceneObject& clone =
        GetRuntime().Instantiate(*effect, Engine::Vector3{center.x, 0, center.z}, effect->Rotation());
    GetRuntime().Destroy(clone, EffectLifetime);
}

THICKET_COMPONENT(CollisionExplosion)

}  // namespace Development::Weapons
