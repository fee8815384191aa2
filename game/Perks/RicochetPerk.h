#pragma once
#include "Perks/ProjectilePerk.h"

namespace Development::Perks {

// Projectiles bounce off walls and props instead of stopping.
class RicochetPerk : public ProjectilePerk {
public:
    RicochetPerk() : ProjectilePerk("Ricochet") {}
    void Apply(Engine::SceneObject* target) override;
    void Remove(Engine::SceneObject* target) override;
    std::string Description() const override { return "shots bounce off walls"; }
};

}  // namespace Development::Perks
