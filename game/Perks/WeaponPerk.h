#pragma once
#include "Perks/Perk.h"

namespace Development::Weapons {
class Weapon;
}

namespace Development::Perks {

// A perk for an object with a Weapon. Apply and Remove here only check the target; a concrete perk
// checks through CheckWeapon first, which hands it the component to work on.
class WeaponPerk : public Perk {
public:
    static constexpr const char* ApplyMessage =
        "You're trying to apply the weapon's perk to the non-weapon game object.";
    static constexpr const char* RemoveMessage =
        "You're trying to remove the weapon's perk on the non-weapon game object.";

    PerkTarget Target() const override { return PerkTarget::Weapon; }
    void Apply(Engine::SceneObject* target) override { CheckWeapon(target, ApplyMessage); }
    void Remove(Engine::SceneObject* target) override { CheckWeapon(target, RemoveMessage); }

protected:
    using Perk::Perk;
    // The target's Weapon; throws std::runtime_error with `message` when it has none.
    static Weapons::Weapon& CheckWeapon(Engine::SceneObject* target, const char* message);
};

}  // namespace Development::Perks
