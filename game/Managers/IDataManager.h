/*
 * Lets callers load and save the selected character and weapon as plain pointers, without knowing
 * how the selection is stored; PrefsDataManager implements it with template object names.
 */
#pragma once

namespace Development::Character {
class Character;
}
namespace Development::Weapons {
class Weapon;
}

namespace Development::Managers {

// Persistence of the selected character and weapon.
class IDataManager {
public:
    virtual ~IDataManager() = default;
    virtual Character::Character* LoadSelectedCharacter() = 0;
    virtual void SaveSelectedCharacter(Character::Character* character) = 0;
    virtual Weapons::Weapon* LoadSelectedWeapon() = 0;
    virtual void SaveSelectedWeapon(Weapons::Weapon* weapon) = 0;
};

}  // namespace Development::Managers
