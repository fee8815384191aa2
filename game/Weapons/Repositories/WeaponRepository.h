#pragma once
#include <array>
#include <string>
#include <string_view>

#include "Managers/Repository/RemoteTunedRepository.h"

namespace Development::Weapons {
class Weapon;
}

namespace Development::Weapons::Repositories {

// The seven weapons the repositories know: display name and remote key prefix.
struct WeaponKey {
    const char* name;
    const char* prefix;
};
inline constexpr std::array<WeaponKey, 7> KnownWeapons{{{"Big Boy", "BigBoy"},
                                                       {"Coach", "Coach"},
                                                       {"Siege", "Crossbow"},
                                                       {"Quadzooka", "RocketLauncher"},
                                                       {"Tesla", "Tesla"},
                                                       {"Typer", "TommyGun"},
                                                       {"Wesson", "Wesson"}}};

const std::string& NameOf(const Weapon& weapon);

// One weapon value (`valueName`, e.g. "Damage") for each of the seven weapons. Keys are
// prefix + value name ("CrossbowDamage"); default fields prefix + "Default" + value name
// ("CrossbowDefaultDamage"), except Tesla's, which repeat the value name ("TeslaDamageDefaultDamage").
template <class Self, class T>
class WeaponRepository : public Managers::Repository::RemoteTunedRepository<Self, T> {
protected:
    explicit WeaponRepository(std::string_view valueName) {
        for (const WeaponKey& w : KnownWeapons) {
            const std::string prefix = w.prefix;
            const std::string value(valueName);
            const std::string field = prefix == "Tesla" ? prefix + value + "Default" + value : prefix + "Default" + value;
            this->AddEntry(w.name, prefix + value, field);
        }
    }
};

}  // namespace Development::Weapons::Repositories

// Key constants and current-value properties of one weapon value, e.g. CrossbowDamageKey and
// CrossbowDamage().
#define THICKET_WEAPON_VALUE(Prefix, Value, Type)                    \
    static constexpr const char* Prefix##Value##Key = #Prefix #Value; \
    Type Prefix##Value() const { return this->CurrentByKey(Prefix##Value##Key); }
#define THICKET_WEAPON_VALUES(Value, Type)                \
    THICKET_WEAPON_VALUE(BigBoy, Value, Type)             \
    THICKET_WEAPON_VALUE(Coach, Value, Type)              \
    THICKET_WEAPON_VALUE(Crossbow, Value, Type)           \
    THICKET_WEAPON_VALUE(RocketLauncher, Value, Type)     \
    THICKET_WEAPON_VALUE(Tesla, Value, Type)              \
    THICKET_WEAPON_VALUE(TommyGun, Value, Type)           \
    THICKET_WEAPON_VALUE(Wesson, Value, Type)

// A weapon repository class: lookups by weapon or name, keys and properties.
#define THICKET_WEAPON_REPOSITORY(Class, Value, Type)                                           \
    class Class : public WeaponRepository<Class, Type> {                                        \
    public:                                                                                     \
        Class() : WeaponRepository(#Value) {}                                                   \
        Type GetWeapon##Value(const Weapon& weapon) const { return Lookup(NameOf(weapon)); }    \
        Type GetWeapon##Value(std::string_view name) const { return Lookup(name); }             \
        THICKET_WEAPON_VALUES(Value, Type)                                                      \
    };
