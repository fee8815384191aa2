#include "Weapons/ProjectileImpact.h"

#include "engine/core/Runtime.h"

namespace Development::Weapons {

namespace {
constexpr const char* MenuSceneName = "MenuScene";
}

std::map<std::string, std::unique_ptr<ProjectileImpact::EffectPool>>& ProjectileImpact::ImpactsPools() {
    static std::map<std::string, std::unique_ptr<EffectPool>> pools;
    return pools;
}

void ProjectileImpact::ClearPools() { ImpactsPools().clear(); }

// Placed before it is switched on: an effect that starts when enabled (a particle burst) starts
// where it is shown, not where it was last used.
Engine::SceneObject* ProjectileImpact::EffectPool::Take(Engine::Vector3 position, Engine::Quaternion rotation) {
    for (auto& e : effects)
        if (e && !e->ActiveInHierarchy()) {
            e->SetPosition(position);
            e->SetRotation(rotation);
            e->SetActive(true);
            return e.Get();
        }
    return nullptr;
}

ProjectileImpact::EffectPool* ProjectileImpact::GetOrAddPool(Engine::Runtime& runtime, const Engine::SceneObject& prefab) {
    const std::string name = prefab.Name() + "ImpactPool";
    auto& pools = ImpactsPools();
    if (auto it = pools.find(name); it != pools.end() && it->second->parent) return it->second.get();
    auto created = std::make_unique<EffectPool>();
    Engine::SceneObject* parent = runtime.Find(name);
    if (!parent) parent = &runtime.CreateObject(name);
    created->parent = Engine::Ref<Engine::SceneObject>(parent);
    created->effects.reserve(PoolSize);
    for (int i = 0; i < PoolSize; ++i) {
        Engine::SceneObject& effect = runtime.Instantiate(prefab, Engine::Vector3::Zero(), Engine::Quaternion::Identity());
        effect.SetParent(parent);
        effect.SetActive(false);
        created->effects.emplace_back(&effect);
    }
    EffectPool* raw = created.get();
    pools[name] = std::move(created);
    return raw;
}

void ProjectileImpact::Awake() {
    projectile = Engine::Ref<Projectile>(Host().GetComponent<Projectile>());
    if (GetRuntime().ActiveScene().Name() == MenuSceneName || !ImpactPrefab) return;
    pool = GetOrAddPool(GetRuntime(), *ImpactPrefab);
}

void ProjectileImpact::Start() {
    if (projectile) projectile->OnHit.AddListener({this, &ProjectileImpact::Impact});
}

void ProjectileImpact::OnDestroy() {
    if (projectile) projectile->OnHit.RemoveListener({this, &ProjectileImpact::Impact});
}

void ProjectileImpact::Impact(Engine::SceneObject*, const ProjectileContact& contact) {
    if (!pool || !pool->parent) return;
    pool->Take(contact.point, Engine::Quaternion::FromToRotation(Engine::Vector3::Forward(), contact.normal));
}

THICKET_COMPONENT(ProjectileImpact)

}  // namespace Development::Weapons
