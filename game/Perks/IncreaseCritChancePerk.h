#pragma once
#include "Perks/WeaponPerk.h"

namespace Development::Perks {

// A better chance of a critical hit.
class IncreaseCritChancePerk : public WeaponPerk {
public:
    float Chance = 0;  // probability added to the weapon's

    IncreaseCritChancePerk() : WeaponPerk("Increase crit chance") {}
    void Apply(Engine::SceneObject* target) override;
    void Remove(Engine::SceneObject* target) override;
    std::string Description() const override;
};

}  // namespace Development::Perks
