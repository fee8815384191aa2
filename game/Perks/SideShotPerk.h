#pragma once
#include "Perks/WeaponPerk.h"

namespace Development::Perks {

// Two companions at right angles to every shot, left and right.
class SideShotPerk : public WeaponPerk {
public:
    SideShotPerk() : WeaponPerk("Side shot") {}
    void Apply(Engine::SceneObject* target) override;
    void Remove(Engine::SceneObject* target) override;
    std::string Description() const override { return "+2 shots to the sides"; }
};

}  // namespace Development::Perks
