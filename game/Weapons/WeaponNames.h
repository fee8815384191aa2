#pragma once

namespace Development::Weapons {

// Display names of the weapons; `Weapon::Name` holds one of them. Only BigBoy, Tesla, Coach,
// Quadzooka, Typer, Siege and Wesson are known to the value repositories; the others appear
// only in the menu's weapon pictures.
struct WeaponNames {
    static constexpr const char* BigBoy = "Big Boy";
    static constexpr const char* Tesla = "Tesla";
    static constexpr const char* Colorado = "Colorado";
    static constexpr const char* Coach = "Coach";
    static constexpr const char* Quadzooka = "Quadzooka";
    static constexpr const char* Typer = "Typer";
    static constexpr const char* Siege = "Siege";
    static constexpr const char* Wesson = "Wesson";
    static constexpr const char* Destroyer = "Destroyer";
    static constexpr const char* Pyromancer = "Pyromancer";
    static constexpr const char* Rowdy = "Rowdy";
    static constexpr const char* Rang = "Rang";
};

}  // namespace Development::Weapons
