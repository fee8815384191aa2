/*
 * Keeps the weapon templates and one current selection, which is null until a weapon is set. The
 * public setter and the private selection handler write the same field, so the latest call wins,
 * and passing null clears the selection.
 */
#pragma once
#include "Weapons/IWeaponRepository.h"

namespace Engine {
class Runtime;
}

namespace Development::Weapons {

// Every weapon template under "Weapons" and the selection.
class MockWeaponRepository : public IWeaponRepository {
public:
    explicit MockWeaponRepository(Engine::Runtime& runtime);
    ~MockWeaponRepository() override;

    Weapon* SelectedWeapon = nullptr;

    const std::vector<Weapon*>& Weapons() override;
    void SetSelectedWeapon(Weapon* weapon) override { SelectedWeapon = weapon; }
    Weapon* GetSelectedWeapon() const override { return SelectedWeapon; }

private:
    void OnWeaponSelected(Weapon* weapon) { SelectedWeapon = weapon; }

    Engine::Runtime& runtime;
    std::vector<Weapon*> weapons;
    bool loaded = false;
};

}  // namespace Development::Weapons
