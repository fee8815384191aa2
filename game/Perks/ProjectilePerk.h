#pragma once
#include "Perks/Perk.h"

namespace Development::Weapons {
class Projectile;
}

namespace Development::Perks {

// A perk for an object with a Projectile. Apply and Remove here only check the target; a concrete perk
// checks through CheckProjectile first, which hands it the component to work on.
class ProjectilePerk : public Perk {
public:
    static constexpr const char* ApplyMessage =
        "You're trying to apply the projectile's perk to the non-projectile game object.";
    static constexpr const char* RemoveMessage =
        "You're trying to remove the projectile's perk on the non-projectile game object.";

    PerkTarget Target() const override { return PerkTarget::Projectile; }
    void Apply(Engine::SceneObject* target) override { CheckProjectile(target, ApplyMessage); }
    void Remove(Engine::SceneObject* target) override { CheckProjectile(target, RemoveMessage); }

protected:
    using Perk::Perk;
    // The target's Projectile; throws std::runtime_error with `message` when it has none.
    static Weapons::Projectile& CheckProjectile(Engine::SceneObject* target, const char* message);
};

}  // namespace Development::Perks
