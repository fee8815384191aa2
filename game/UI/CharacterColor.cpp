/*
 * Pairs a colour with a character held through a Ref; a default-constructed pair has no character,
 * so GetCharacter can return null.
 */
#include "UI/CharacterColor.h"

#include "Character/Character.h"

namespace Development::UI {

CharacterColor::CharacterColor(Character::Character* character, Engine::Color color)
    : Color(color), character(character) {}

Character::Character* CharacterColor::GetCharacter() const { return character.Get(); }

void CharacterColor::SetCharacter(Character::Character* value) { character = Engine::Ref<Character::Character>(value); }

}  // namespace Development::UI
