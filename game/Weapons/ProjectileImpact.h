#pragma once
#include <map>
#include <memory>
#include <string>

#include "Weapons/Pool.h"
#include "Weapons/Projectile.h"

namespace Development::Weapons {

// Shows a pooled impact effect where its projectile hits. All projectiles with the same effect
// in one scene share one pool of 100 effects.
class ProjectileImpact : public Engine::Component {
public:
    static constexpr int PoolSize = 100;

    Engine::Ref<Engine::SceneObject> ImpactPrefab;

    void Impact(Engine::SceneObject* target, const ProjectileContact& contact);

    void VisitFields(Engine::FieldVisitor& v) override { v("ImpactPrefab", ImpactPrefab); }
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Forgets every pool; called when a scene loads (the pools went with the old scene).
    static void ClearPools();

private:
    // A pool of effect objects (any object: the effect needs no component of its own).
    struct EffectPool {
        Engine::Ref<Engine::SceneObject> parent;
        std::vector<Engine::Ref<Engine::SceneObject>> effects;
        // The first free effect, placed and switched on; none when all are in use.
        Engine::SceneObject* Take(Engine::Vector3 position, Engine::Quaternion rotation);
    };
    static EffectPool* GetOrAddPool(Engine::Runtime& runtime, const Engine::SceneObject& prefab);
    static std::map<std::string, std::unique_ptr<EffectPool>>& ImpactsPools();

    Engine::Ref<Projectile> projectile;
    EffectPool* pool = nullptr;
};

}  // namespace Development::Weapons
