#pragma once
#include "Perks/WeaponPerk.h"

namespace Development::Perks {

// One more volley in every burst of a weapon that fires bursts; other shooters are left as they are.
class OneByOne : public WeaponPerk {
public:
    OneByOne() : WeaponPerk("One by one") {}
    void Apply(Engine::SceneObject* target) override;
    void Remove(Engine::SceneObject* target) override;
    std::string Description() const override { return "+1 volley per burst"; }

private:
    void AddShots(Engine::SceneObject* target, const char* message, int amount);
};

}  // namespace Development::Perks
