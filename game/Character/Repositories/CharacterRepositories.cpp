/*
 * Names the six repositories to THICKET_COMPONENT and defines NameOf, which needs the full
 * Character type that the repository headers only forward-declare.
 */
#include "Character/Repositories/CharacterRepositories.h"

#include "Character/Character.h"

namespace Development::Character::Repositories {

const std::string& NameOf(const Character& character) { return character.Name; }

THICKET_COMPONENT(CharacterSoftCostRepository)
THICKET_COMPONENT(CharacterHardCostRepository)
THICKET_COMPONENT(CharacterOpenLevelRepository)
THICKET_COMPONENT(CharacterFireImmunityRepository)
THICKET_COMPONENT(CharacterPoisonImmunityRepository)
THICKET_COMPONENT(CharacterMovementSpeedRepository)

}  // namespace Development::Character::Repositories
