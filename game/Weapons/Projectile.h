#pragma once
#include <string_view>
#include <vector>

#include "Events/Event.h"
#include "Weapons/IOwnedBy.h"
#include "engine/core/SceneObject.h"

namespace Engine {
class Collider;
class Rigidbody;
class MeshRenderer;
class ParticleBurst;
struct Collision;
}  // namespace Engine

namespace Development::Character {
class Character;
}
namespace Development::Interface {
class IDamageable;
}
namespace Development::Environment {
class Transparency;
}

namespace Development::Weapons {

// Where a projectile touched something: world point and surface normal.
struct ProjectileContact {
    Engine::Vector3 point;
    Engine::Vector3 normal;
};

using ProjectileHitHandler = Events::Event<Engine::SceneObject*, const ProjectileContact&>;

// The flying body of a projectile weapon: constant horizontal speed, a forced vertical speed,
// and optionally passing through characters or bouncing off everything else.
class Projectile : public Engine::Component, public IOwnedBy {
public:
    ProjectileHitHandler OnHit;

    bool Ricochet = false;
    bool ThroughEnemies = false;
    float Gravity = 0;   // vertical velocity forced at every physics step
    float Velocity = 0;  // horizontal speed kept at every physics step

    Engine::SceneObject* GetOwner() const override { return owner.Get(); }
    void SetOwner(Engine::SceneObject* value) override;

    Engine::Collider* GetCollider() const { return collider.Get(); }
    Engine::Rigidbody* Body() const { return body.Get(); }
    Environment::Transparency* GetTransparency() const { return transparency.Get(); }

    // Physics on (flying) or off (pooled or seated).
    void SetActive(bool state);
    void SetRicochetState(bool state);
    void SetProjectileLayer(std::string_view layerName);
    Engine::Vector3 GetProjectileSize() const { return Host().LocalScale(); }
    void SetProjectileSize(Engine::Vector3 size) { Host().SetLocalScale(size); }
    void SetRenderer(bool state);
    void SetParticleSystemsState(bool state);
    // Collisions with `other` are ignored until the projectile is deactivated.
    void IgnoreUntilDeactivated(Engine::Collider& other);

    // While one lives, the projectiles made (cloned) leave their owner's death to whoever made
    // them (a weapon, for its pool: one listener of the game's death event for the whole pool
    // rather than one each) instead of listening themselves.
    class DeathHandledByMaker {
    public:
        DeathHandledByMaker() { ++makersHandlingDeath; }
        ~DeathHandledByMaker() { --makersHandlingDeath; }
        DeathHandledByMaker(const DeathHandledByMaker&) = delete;
        DeathHandledByMaker& operator=(const DeathHandledByMaker&) = delete;
    };
    // What this projectile does when `character` has died: vanish if it was its owner's.
    void OnOwnerDead(Character::Character* character, Interface::IDamageable* damageable);

    void VisitFields(Engine::FieldVisitor& v) override {
        v("Gravity", Gravity);
        v("Ricochet", Ricochet);
        v("ThroughEnemies", ThroughEnemies);
    }
    void Awake() override;
    void OnDestroy() override;
    void OnDisable() override;
    void Update() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const Engine::Collision& collision) override;

private:
    void RestoreCollisions();

    static inline int makersHandlingDeath = 0;  // main thread only
    bool listening = false;  // to the game's death event itself

    Engine::Ref<Engine::SceneObject> owner;
    Engine::Ref<Engine::Collider> collider;
    Engine::Ref<Engine::Rigidbody> body;
    Engine::Ref<Environment::Transparency> transparency;
    Engine::Ref<Environment::Transparency> ownerTransparency;
    std::vector<Engine::Ref<Engine::MeshRenderer>> renderers;
    std::vector<Engine::Ref<Engine::ParticleBurst>> particles;
    // Colliders this projectile was told to pass (its owner, characters passed through); all
    // meet it again when it is deactivated. Capacity is kept, so a flight allocates nothing.
    std::vector<Engine::Ref<Engine::Collider>> ignored;
    Engine::Vector3 previousVelocity;
};

}  // namespace Development::Weapons
