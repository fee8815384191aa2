/*
 * Moves a reusable projectile and decides what ends its flight. SetActive switches its physics,
 * FixedUpdate re-imposes the speed at each physics step, and OnCollisionEnter reports a hit, then
 * lets the projectile pass, bounce or deactivate its object. Deactivation runs OnDisable, which
 * undoes the ignored collisions, so the next flight starts with none left over.
 */
#include "Weapons/Projectile.h"

#include "Character/Character.h"
#include "Environment/Transparency.h"
#include "Events/EventManager.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsMaterial.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleBurst.h"

namespace Development::Weapons {

namespace {
constexpr const char* BouncyMaterialPath = "Materials\\Bouncy";
constexpr size_t TypicalPasses = 8;
}  // namespace

// The owner's Transparency is looked up here once, because Update reads it each frame; a null
// owner clears both handles.
void Projectile::SetOwner(Engine::SceneObject* value) {
    owner = Engine::Ref<Engine::SceneObject>(value);
    ownerTransparency = value ? Engine::Ref<Environment::Transparency>(value->GetComponent<Environment::Transparency>())
                              : Engine::Ref<Environment::Transparency>();
}

void Projectile::Awake() {
    collider = Host().GetComponent<Engine::Collider>();
    body = Host().GetComponent<Engine::Rigidbody>();
    transparency = Host().GetComponent<Environment::Transparency>();
    for (auto* r : Host().GetComponentsInChildren<Engine::MeshRenderer>(true)) renderers.emplace_back(r);
    for (auto* p : Host().GetComponentsInChildren<Engine::ParticleBurst>(true)) particles.emplace_back(p);
    ignored.reserve(TypicalPasses);
    // The counter is read only at this moment, so a maker has to keep its DeathHandledByMaker
    // alive while it clones. The listening flag remembers the outcome for OnDestroy.
    if (makersHandlingDeath > 0) return;
    listening = true;
    Events::EventManager::OnCharacterDead.AddListener({this, &Projectile::OnOwnerDead});
}

void Projectile::OnDestroy() {
    if (listening) Events::EventManager::OnCharacterDead.RemoveListener({this, &Projectile::OnOwnerDead});
    listening = false;
}

void Projectile::OnDisable() {
    RestoreCollisions();
    SetActive(false);
}

void Projectile::SetActive(bool state) {
    if (body) {
        body->SetIsKinematic(!state);
        body->SetCollisionDetectionMode(state ? Engine::CollisionDetectionMode::ContinuousDynamic
                                              : Engine::CollisionDetectionMode::ContinuousSpeculative);
    }
    if (collider) collider->SetEnabled(state);
}

// Turning ricochet off also removes the bouncy material, so the collider goes back to having none
// assigned.
void Projectile::SetRicochetState(bool state) {
    Ricochet = state;
    if (!collider) return;
    collider->SetMaterial(state ? GetRuntime().Resources().LoadAsset<Engine::PhysicsMaterial>(BouncyMaterialPath)
                                : nullptr);
}

void Projectile::SetProjectileLayer(std::string_view layerName) {
    const int layer = GetRuntime().GetLayers().NameToLayer(layerName);
    // A negative index means the layer name is unknown, and the object then keeps its current
    // layer.
    if (layer >= 0) Host().SetLayer(layer);
}

void Projectile::SetRenderer(bool state) {
    for (auto& r : renderers)
        if (r) r->SetEnabled(state);
}

void Projectile::SetParticleSystemsState(bool state) {
    for (auto& p : particles) {
        if (!p) continue;
        if (state)
            p->Play();
        else
            p->Stop();
    }
}

// Each ignored collider is recorded so that RestoreCollisions can undo exactly these pairs.
void Projectile::IgnoreUntilDeactivated(Engine::Collider& other) {
    auto* world = GetRuntime().GetSystem<Engine::PhysicsWorld>();
    if (!world || !collider) return;
    world->IgnoreCollision(*collider, other, true);
    ignored.emplace_back(&other);
}

void Projectile::RestoreCollisions() {
    auto* world = GetRuntime().GetSystem<Engine::PhysicsWorld>();
    // A recorded collider may have been destroyed during the flight, so each handle is tested
    // before use.
    if (world && collider)
        for (auto& c : ignored)
            if (c) world->IgnoreCollision(*collider, *c, false);
    ignored.clear();
}

void Projectile::Update() {
    // Seated in a slot: fade with the owner.
    if (Host().Parent() && transparency && ownerTransparency)
        transparency->SetCurrentTransparency(ownerTransparency->CurrentTransparency());
}

void Projectile::FixedUpdate() {
    // A kinematic body is pooled or seated and must not be given a flight velocity.
    if (!body || body->IsKinematic()) return;
    // Only the direction is taken from the body, so a bounce keeps its new heading but not any
    // change of speed. With Gravity 0 and Velocity 10, a body moving at (3, 0, 4) is set to (6, 0,
    // 8).
    const Engine::Vector3 n = body->Velocity().Normalized();
    const Engine::Vector3 v{n.x * Velocity, Gravity, n.z * Velocity};
    body->SetVelocity(v);
    previousVelocity = v;
}

void Projectile::OnCollisionEnter(const Engine::Collision& collision) {
    Engine::SceneObject* other = collision.sceneObject;
    // Touching the owner neither raises OnHit nor ends the flight.
    if (!other || other == owner.Get()) return;
    ProjectileContact contact{collision.point, collision.normal};
    // Raised before the outcome is decided, so listeners hear of hits that are passed through or
    // bounced off as well as those that end the flight.
    OnHit.Invoke(other, contact);
    if (other->CompareTag("Player")) {
        if (ThroughEnemies) {
            // The contact may already have deflected the body; the velocity of the last physics
            // step puts it back on course. Ignoring the collider then keeps the same character
            // from being hit again in this flight.
            if (body) body->SetVelocity(previousVelocity);
            if (collision.collider) IgnoreUntilDeactivated(*collision.collider);
        } else {
            Host().SetActive(false);
        }
    } else if (!Ricochet) {
        Host().SetActive(false);
    }
}

void Projectile::OnOwnerDead(Character::Character* character, Interface::IDamageable*) {
    if (character && owner && &character->Host() == owner.Get()) Host().SetActive(false);
}

THICKET_COMPONENT(Projectile)

}  // namespace Development::Weapons
