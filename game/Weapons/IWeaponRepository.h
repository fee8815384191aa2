#pragma once
#include <vector>

namespace Development::Weapons {

class Weapon;

// The weapon templates of the catalogue and the selected one.
class IWeaponRepository {
public:
    virtual ~IWeaponRepository() = default;
    virtual const std::vector<Weapon*>& Weapons() = 0;
    virtual void SetSelectedWeapon(Weapon* weapon) = 0;
    virtual Weapon* GetSelectedWeapon() const = 0;
};

}  // namespace Development::Weapons
