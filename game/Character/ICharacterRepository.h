#pragma once
#include <vector>

namespace Development::Character {

class Character;

// The character templates of the catalogue and the selected one.
class ICharacterRepository {
public:
    virtual ~ICharacterRepository() = default;
    virtual const std::vector<Character*>& Characters() = 0;
    virtual void SetSelectedCharacter(Character* character) = 0;
    virtual Character* GetSelectedCharacter() const = 0;
};

}  // namespace Development::Character
