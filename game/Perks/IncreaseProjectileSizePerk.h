#pragma once
#include "Perks/ProjectilePerk.h"

namespace Development::Perks {

// Bigger projectiles, by a percentage of their current size (compounding when taken again).
class IncreaseProjectileSizePerk : public ProjectilePerk {
public:
    float Percentage = 0;  // percent

    IncreaseProjectileSizePerk() : ProjectilePerk("Increase projectile size") {}
    void Apply(Engine::SceneObject* target) override;
    void Remove(Engine::SceneObject* target) override;
    std::string Description() const override;

private:
    void Scale(Engine::SceneObject* target, const char* message, float sign);
    bool warned = false;          // a senseless strength is reported once
    int refusedApplications = 0;  // applications that changed nothing, so their removals do nothing
};

}  // namespace Development::Perks
