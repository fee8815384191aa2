#pragma once
#include <vector>

#include "Managers/IDataManager.h"

namespace Engine {
class Runtime;
}

namespace Development::Managers {

// Keeps the selection as template object names: "sc" for the character, "sw" for the weapon.
class PrefsDataManager : public IDataManager {
public:
    static constexpr const char* SelectedCharacterKey = "sc";
    static constexpr const char* SelectedWeaponKey = "sw";

    explicit PrefsDataManager(Engine::Runtime& runtime);
    ~PrefsDataManager() override;

    Character::Character* LoadSelectedCharacter() override;
    void SaveSelectedCharacter(Character::Character* character) override;
    Weapons::Weapon* LoadSelectedWeapon() override;
    void SaveSelectedWeapon(Weapons::Weapon* weapon) override;

private:
    Engine::Runtime& runtime;
    std::vector<Character::Character*> characters;
    std::vector<Weapons::Weapon*> weapons;
};

}  // namespace Development::Managers
