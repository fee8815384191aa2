/*
 * Shows an effect at each point where a projectile hits, drawn from a pool shared by projectiles
 * with the same effect prefab. Awake finds or builds the pool, Start subscribes to the
 * projectile's hits, and Impact places an effect. A static map remembers pools by name, and a pool
 * removes its own entry when destroyed.
 */
#include "Weapons/ProjectileImpact.h"

#include "engine/core/Runtime.h"

namespace Development::Weapons {

namespace {
constexpr const char* MenuSceneName = "MenuScene";
}

std::map<std::string, Engine::Ref<ImpactPool>, std::less<>>& ProjectileImpact::ImpactsPools() {
    static std::map<std::string, Engine::Ref<ImpactPool>, std::less<>> pools;
    return pools;
}

void ProjectileImpact::PoolGone(const ImpactPool& pool) {
    auto& pools = ImpactsPools();
    // The entry may by now point to a newer pool of the same name, which must stay registered;
    // only an empty entry or this very pool is erased.
    if (auto it = pools.find(pool.Host().Name()); it != pools.end() && (!it->second || it->second.Get() == &pool))
        pools.erase(it);
}

// Tries the map, then the scene, and only then builds a pool. A prefab named "Spark" uses the
// object "SparkImpactPool", so prefabs sharing a name share a pool.
ImpactPool* ProjectileImpact::GetOrAddPool(Engine::Runtime& runtime, const Engine::SceneObject& prefab) {
    const std::string name = prefab.Name() + "ImpactPool";
    auto& pools = ImpactsPools();
    // A live pool is in a scene of some world; only one of this world is of use here.
    if (auto it = pools.find(name); it != pools.end() && it->second && &it->second->GetRuntime() == &runtime)
        return it->second.Get();
    Engine::SceneObject* parent = runtime.Find(name);
    ImpactPool* found = parent ? parent->GetComponent<ImpactPool>() : nullptr;
    if (!found) {
        if (!parent) parent = &runtime.CreateObject(name);
        found = parent->AddComponent<ImpactPool>();
        found->Fill(prefab, PoolSize);
    }
    // Overwrites an entry that was empty or belonged to another world.
    pools[name] = Engine::Ref<ImpactPool>(found);
    return found;
}

void ProjectileImpact::Awake() {
    projectile = Engine::Ref<Projectile>(Host().GetComponent<Projectile>());
    // In the menu scene, or without a prefab, the pool handle stays empty and Impact does nothing.
    if (GetRuntime().ActiveScene().Name() == MenuSceneName || !ImpactPrefab) return;
    pool = Engine::Ref<ImpactPool>(GetOrAddPool(GetRuntime(), *ImpactPrefab));
}

void ProjectileImpact::Start() {
    if (projectile) projectile->OnHit.AddListener({this, &ProjectileImpact::Impact});
}

void ProjectileImpact::OnDestroy() {
    if (projectile) projectile->OnHit.RemoveListener({this, &ProjectileImpact::Impact});
}

void ProjectileImpact::Impact(Engine::SceneObject*, const ProjectileContact& contact) {
    // Turns the effect's forward axis along the surface normal. When all effects are in use, Take
    // returns null and this hit shows none.
    if (ImpactPool* effects = pool.Get())
        effects->Take(contact.point, Engine::Quaternion::FromToRotation(Engine::Vector3::Forward(), contact.normal));
}

THICKET_COMPONENT(ProjectileImpact)

}  // namespace Development::Weapons
