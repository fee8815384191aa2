/*
 * Finds the Weapon on a perk's target; a null target counts as an object without one, and both
 * throw the caller's message.
 */
#include "Perks/WeaponPerk.h"

#include <stdexcept>

#include "Weapons/Weapon.h"
#include "engine/core/SceneObject.h"

namespace Development::Perks {

Weapons::Weapon& WeaponPerk::CheckWeapon(Engine::SceneObject* target, const char* message) {
    auto* component = target ? target->GetComponent<Weapons::Weapon>() : nullptr;
    if (!component) throw std::runtime_error(message);
    return *component;
}

}  // namespace Development::Perks
