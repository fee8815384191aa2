#pragma once
#include <map>
#include <string>

#include "Weapons/ImpactPool.h"
#include "Weapons/Pool.h"
#include "Weapons/Projectile.h"

namespace Development::Weapons {

// Shows a pooled impact effect where its projectile hits. All projectiles with the same effect
// in one scene share one pool of 100 effects, which belongs to that scene.
class ProjectileImpact : public Engine::Component {
public:
    static constexpr int PoolSize = 100;

    Engine::Ref<Engine::SceneObject> ImpactPrefab;

    void Impact(Engine::SceneObject* target, const ProjectileContact& contact);

    void VisitFields(Engine::FieldVisitor& v) override { v("ImpactPrefab", ImpactPrefab); }
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // A pool that goes (with its scene) is forgotten.
    static void PoolGone(const ImpactPool& pool);

private:
    static ImpactPool* GetOrAddPool(Engine::Runtime& runtime, const Engine::SceneObject& prefab);
    // The pool made last for each effect, by the pool object's name: a shortcut only, so that a
    // projectile need not search the scene. An entry of another world, or of a scene that has
    // gone, is not used.
    static std::map<std::string, Engine::Ref<ImpactPool>, std::less<>>& ImpactsPools();

    Engine::Ref<Projectile> projectile;
    Engine::Ref<ImpactPool> pool;
};

}  // namespace Development::Weapons
