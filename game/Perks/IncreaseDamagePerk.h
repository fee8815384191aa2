#pragma once
#include "Perks/WeaponPerk.h"

namespace Development::Perks {

// A percentage more base damage, compounding when taken again. Removing it takes the same
// percentage of the then current damage, so apply and remove do not restore it exactly.
class IncreaseDamagePerk : public WeaponPerk {
public:
    int Percent = 0;  // the repository value truncated toward zero

    IncreaseDamagePerk();
    void Apply(Engine::SceneObject* target) override;
    void Remove(Engine::SceneObject* target) override;
    std::string Description() const override;

private:
    void Scale(Weapons::Weapon& weapon, float sign) const;
};

}  // namespace Development::Perks
