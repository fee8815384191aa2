/*
 * Declares five repositories that hold one value per known character, all generated by one macro,
 * and a sixth that holds a single movement speed shared by all of them.
 */
#pragma once
#include "Character/Repositories/CharacterRepository.h"

namespace Development::Character::Repositories {

// Yields, for example, BobSoftCost(), which reads the key "BobSoftCost", and GetCharacterSoftCost,
// which takes a Character or its name.
THICKET_CHARACTER_REPOSITORY(CharacterSoftCostRepository, SoftCost, int)
THICKET_CHARACTER_REPOSITORY(CharacterHardCostRepository, HardCost, int)
THICKET_CHARACTER_REPOSITORY(CharacterOpenLevelRepository, OpenLevel, int)
THICKET_CHARACTER_REPOSITORY(CharacterFireImmunityRepository, FireImmunity, bool)
THICKET_CHARACTER_REPOSITORY(CharacterPoisonImmunityRepository, PoisonImmunity, bool)

// One movement speed for every character.
class CharacterMovementSpeedRepository
    : public Managers::Repository::RemoteTunedRepository<CharacterMovementSpeedRepository, float> {
public:
    static constexpr const char* MovementSpeedKey = "MovementSpeed";
    CharacterMovementSpeedRepository() { AddEntry("", MovementSpeedKey, "DefaultMovementSpeed"); }
    // Reads by key, so it must use the same constant the constructor registered.
    float GetMovementSpeed() const { return CurrentByKey(MovementSpeedKey); }
    float MovementSpeed() const { return GetMovementSpeed(); }
};

}  // namespace Development::Character::Repositories
