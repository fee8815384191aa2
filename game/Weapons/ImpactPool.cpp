#include "Weapons/ImpactPool.h"

#include "Weapons/ProjectileImpact.h"
#include "engine/core/Runtime.h"

namespace Development::Weapons {

void ImpactPool::Fill(const Engine::SceneObject& prefab, int count) {
    Engine::Runtime& runtime = GetRuntime();
    effects.reserve(effects.size() + static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        Engine::SceneObject& effect = runtime.Instantiate(prefab, Engine::Vector3::Zero(), Engine::Quaternion::Identity());
        effect.SetParent(&Host());
        effect.SetActive(false);
        effects.emplace_back(&effect);
    }
}

// Placed before it is switched on: an effect that starts when enabled (a particle burst) starts
// where it is shown, not where it was last used.
Engine::SceneObject* ImpactPool::Take(Engine::Vector3 position, Engine::Quaternion rotation) {
    for (auto& e : effects)
        if (e && !e->ActiveInHierarchy()) {
            e->SetPosition(position);
            e->SetRotation(rotation);
            e->SetActive(true);
            return e.Get();
        }
    return nullptr;
}

void ImpactPool::OnDestroy() { ProjectileImpact::PoolGone(*this); }

THICKET_COMPONENT(ImpactPool)

}  // namespace Development::Weapons
