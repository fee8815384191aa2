/*
 * Finds the Projectile on a perk's target; a null target and an object without one both throw the
 * caller's message, so callers need no null check.
 */
#include "Perks/ProjectilePerk.h"

#include <stdexcept>

#include "Weapons/Projectile.h"
#include "engine/core/SceneObject.h"

namespace Development::Perks {

Weapons::Projectile& ProjectilePerk::CheckProjectile(Engine::SceneObject* target, const char* message) {
    auto* component = target ? target->GetComponent<Weapons::Projectile>() : nullptr;
    if (!component) throw std::runtime_error(message);
    return *component;
}

}  // namespace Development::Perks
