#pragma once
#include "engine/core/Ref.h"
#include "engine/math/Color.h"

namespace Development::Character {
class Character;
}

namespace Development::UI {

// A character of the match and the colour its name is written in (the killfeed's palette).
class CharacterColor {
public:
    CharacterColor() = default;
    CharacterColor(Character::Character* character, Engine::Color color);

    Character::Character* GetCharacter() const;
    void SetCharacter(Character::Character* character);
    Engine::Color Color;

private:
    Engine::Ref<Character::Character> character;  // weak: the pair outlives nobody
};

}  // namespace Development::UI
