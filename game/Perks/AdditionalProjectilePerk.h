#pragma once
#include "Perks/WeaponPerk.h"

namespace Development::Perks {

// More projectiles in every volley of a projectile weapon; other weapons are left as they are.
class AdditionalProjectilePerk : public WeaponPerk {
public:
    int Amount = 0;  // projectiles per volley

    AdditionalProjectilePerk() : WeaponPerk("Additional projectile") {}
    void Apply(Engine::SceneObject* target) override;
    void Remove(Engine::SceneObject* target) override;
    std::string Description() const override;
};

}  // namespace Development::Perks
