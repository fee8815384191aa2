#pragma once
#include "Perks/ProjectilePerk.h"

namespace Development::Perks {

// Every projectile poisons whoever it touches: 3 damage every 0.5 s for 5 s.
class PoisonPerk : public ProjectilePerk {
public:
    static constexpr float Delay = 0.5f;     // seconds between ticks
    static constexpr float Duration = 5.0f;  // seconds
    static constexpr int Damage = 3;         // per tick

    PoisonPerk() : ProjectilePerk("Add poison to projectile") {}
    void Apply(Engine::SceneObject* target) override;
    void Remove(Engine::SceneObject* target) override;
    std::string Description() const override { return "poison: 3 every 0.5 s for 5 s"; }
};

}  // namespace Development::Perks
