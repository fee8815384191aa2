#pragma once
#include "Perks/WeaponPerk.h"

namespace Development::Perks {

// A shorter reload. A reload time of 0 or less completes at the reload's first step. The
// strength never counts below 0: a negative one would lengthen the reload, without bound.
class ReduceReloadSpeedPerk : public WeaponPerk {
public:
    float Time = 0;  // seconds

    ReduceReloadSpeedPerk();
    void Apply(Engine::SceneObject* target) override;
    void Remove(Engine::SceneObject* target) override;
    std::string Description() const override;
};

}  // namespace Development::Perks
