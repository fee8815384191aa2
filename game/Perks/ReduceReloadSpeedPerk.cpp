/*
 * Shortens a weapon's reload time by a fixed number of seconds and adds them back on removal.
 */
#include "Perks/ReduceReloadSpeedPerk.h"

#include <algorithm>

#include <fmt/format.h>

#include "Weapons/Weapon.h"

namespace Development::Perks {

ReduceReloadSpeedPerk::ReduceReloadSpeedPerk() : WeaponPerk("Reduce reload speed") {
    perkName = Perks::PerkName::ReduceReloadSpeed;
    SetAvailableState();
    Time = std::max(GetPerkValue(), 0.0f);
}

void ReduceReloadSpeedPerk::Apply(Engine::SceneObject* target) {
    Weapons::Weapon& weapon = CheckWeapon(target, ApplyMessage);
    // Not limited at 0, so that Remove can restore the time: 1 s with a Time of 1.5 becomes -0.5,
    // and adding 1.5 gives 1 again.
    weapon.ReloadTime -= Time;
}

void ReduceReloadSpeedPerk::Remove(Engine::SceneObject* target) {
    Weapons::Weapon& weapon = CheckWeapon(target, RemoveMessage);
    weapon.ReloadTime += Time;
}

std::string ReduceReloadSpeedPerk::Description() const { return fmt::format("-{:g} s reload", Time); }

}  // namespace Development::Perks
