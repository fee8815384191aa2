#pragma once
#include "Perks/ProjectilePerk.h"

namespace Development::Perks {

// Projectiles pass through the characters they hit and fly on.
class ThroughEnemiesPerk : public ProjectilePerk {
public:
    ThroughEnemiesPerk() : ProjectilePerk("Through the enemies") {}
    void Apply(Engine::SceneObject* target) override;
    void Remove(Engine::SceneObject* target) override;
    std::string Description() const override { return "shots pierce enemies"; }
};

}  // namespace Development::Perks
