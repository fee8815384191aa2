#pragma once
#include "Perks/ProjectilePerk.h"

namespace Development::Perks {

// Every projectile explodes where it hits, hurting everyone around but its owner.
class ExplosionPerk : public ProjectilePerk {
public:
    int Damage = 0;
    float Radius = 0;  // world units

    ExplosionPerk() : ProjectilePerk("Explosion") {}
    void Apply(Engine::SceneObject* target) override;
    void Remove(Engine::SceneObject* target) override;
    std::string Description() const override;
};

}  // namespace Development::Perks
