#pragma once
#include <string>

namespace Engine {
class Runtime;
}
namespace Development::Weapons {
class Weapon;
}

namespace Development::Managers {

// Which weapons the player owns, under "BoughtWeapons"; reads "Big Boy" until the first purchase.
class WeaponService {
public:
    static constexpr const char* DefaultWeapon = "Big Boy";
    static constexpr const char* BoughtWeaponsKey = "BoughtWeapons";

    WeaponService() = delete;
    static int GetBoughtWeaponCount(Engine::Runtime& runtime);
    // False for no weapon; otherwise a substring test on the owned list.
    static bool IsWeaponBought(Engine::Runtime& runtime, const Weapons::Weapon* weapon);
    static void BuyWeapon(Engine::Runtime& runtime, const Weapons::Weapon& weapon);
    // BuyWeapon without the commit: the shop's payment, saved next, commits both together.
    static void AddBoughtWeapon(Engine::Runtime& runtime, const Weapons::Weapon& weapon);
    static void RemoveWeapon(Engine::Runtime& runtime, const Weapons::Weapon& weapon);
    static std::string GetBoughtWeaponString(Engine::Runtime& runtime);
    static void SaveBoughtWeaponString(Engine::Runtime& runtime, const std::string& list);
};

}  // namespace Development::Managers
