/*
 * Finds the Character on a perk's target; a null target and an object without one end in the same
 * exception, so callers get a usable reference or no return.
 */
#include "Perks/CharacterPerk.h"

#include <stdexcept>

#include "Character/Character.h"
#include "engine/core/SceneObject.h"

namespace Development::Perks {

Development::Character::Character& CharacterPerk::CheckCharacter(Engine::SceneObject* target, const char* message) {
    auto* component = target ? target->GetComponent<Development::Character::Character>() : nullptr;
    if (!component) throw std::runtime_error(message);
    return *component;
}

}  // namespace Development::Perks
