/*
 * Changes a weapon's base damage by a share of its current value; Apply and Remove both run
 * through Scale and differ only in the sign and the error message.
 */
#include "Perks/IncreaseDamagePerk.h"

#include <fmt/format.h>

#include "Weapons/Weapon.h"

namespace Development::Perks {

IncreaseDamagePerk::IncreaseDamagePerk() : WeaponPerk("Increase damage") {
    perkName = Perks::PerkName::IncreaseDamage;
    SetAvailableState();
    Percent = TruncateToInt(GetPerkValue());
}

// In single precision, rounded half to even, saturated at the int range.
void IncreaseDamagePerk::Scale(Weapons::Weapon& weapon, float sign) const {
    const float b = static_cast<float>(weapon.BaseDamage);
    // With Percent 20, applying takes 100 to 120; removing then takes 20% of 120, which is 24, and
    // leaves 96.
    weapon.BaseDamage = RoundToInt(b + sign * (b * 0.01f * static_cast<float>(Percent)));
}

void IncreaseDamagePerk::Apply(Engine::SceneObject* target) { Scale(CheckWeapon(target, ApplyMessage), 1.0f); }

void IncreaseDamagePerk::Remove(Engine::SceneObject* target) { Scale(CheckWeapon(target, RemoveMessage), -1.0f); }

std::string IncreaseDamagePerk::Description() const { return fmt::format("{:+}% damage", Percent); }

}  // namespace Development::Perks
