#pragma once
#include "Perks/ProjectilePerk.h"

namespace Development::Perks {

// Projectiles fly through walls and props and meet only characters.
class ThroughWallsPerk : public ProjectilePerk {
public:
    static constexpr const char* PassingLayer = "PlayerOnly";
    static constexpr const char* NormalLayer = "Projectile";

    ThroughWallsPerk();
    void Apply(Engine::SceneObject* target) override;
    void Remove(Engine::SceneObject* target) override;
    std::string Description() const override { return "shots pass through walls"; }
};

}  // namespace Development::Perks
