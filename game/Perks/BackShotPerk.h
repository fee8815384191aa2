#pragma once
#include "Perks/WeaponPerk.h"

namespace Development::Perks {

// A companion fired straight backwards with every shot.
class BackShotPerk : public WeaponPerk {
public:
    BackShotPerk() : WeaponPerk("Back shot") {}
    void Apply(Engine::SceneObject* target) override;
    void Remove(Engine::SceneObject* target) override;
    std::string Description() const override { return "+1 shot backwards"; }
};

}  // namespace Development::Perks
