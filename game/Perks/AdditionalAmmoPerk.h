#pragma once
#include "Perks/WeaponPerk.h"

namespace Development::Perks {

// A bigger holder for a projectile weapon; other weapons are left as they are. The holder keeps
// room for at least one bullet, and a holder left empty starts its reload, so no strength can
// leave the weapon unable to fire or to reload.
class AdditionalAmmoPerk : public WeaponPerk {
public:
    int Amount = 0;  // bullets; the repository value truncated toward zero

    AdditionalAmmoPerk();
    void Apply(Engine::SceneObject* target) override;
    void Remove(Engine::SceneObject* target) override;
    std::string Description() const override;
};

}  // namespace Development::Perks
