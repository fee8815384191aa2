#pragma once
#include "Perks/WeaponPerk.h"

namespace Development::Perks {

// A longer range (and so a longer aim line and flight time).
class IncreaseProjectileRangePerk : public WeaponPerk {
public:
    float Range = 0;  // world units

    IncreaseProjectileRangePerk();
    void Apply(Engine::SceneObject* target) override;
    void Remove(Engine::SceneObject* target) override;
    std::string Description() const override;
};

}  // namespace Development::Perks
