#pragma once
#include "Perks/WeaponPerk.h"

namespace Development::Perks {

// Faster projectiles for a projectile weapon. They also expire sooner (the flight time is the
// range over the speed), so they cover the same distance.
class IncreaseProjectileSpeedPerk : public WeaponPerk {
public:
    float Speed = 0;  // world units per second

    IncreaseProjectileSpeedPerk() : WeaponPerk("Increase projectile speed") {}
    void Apply(Engine::SceneObject* target) override;
    void Remove(Engine::SceneObject* target) override;
    std::string Description() const override;

private:
    void AddSpeed(Engine::SceneObject* target, const char* message, float amount);
    bool warned = false;          // a senseless strength is reported once
    int refusedApplications = 0;  // applications that changed nothing, so their removals do nothing
};

}  // namespace Development::Perks
