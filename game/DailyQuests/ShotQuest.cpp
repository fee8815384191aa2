/*
 * Counts the player's shots in two stages: a global event reports each weapon given to the player,
 * and the quest then listens to that weapon's own shoot event. The list of weapons prevents double
 * registration and tells the destructor where to unsubscribe.
 */
#include "DailyQuests/ShotQuest.h"

#include <algorithm>

#include "Character/Character.h"
#include "Events/EventManager.h"
#include "Weapons/Weapon.h"

namespace Development::DailyQuests {

using Events::EventManager;

ShotQuest::~ShotQuest() {
    EventManager::OnWeaponSet.RemoveListener({this, &ShotQuest::OnWeaponSet});
    // The handles are weak, so a weapon that is already destroyed yields null and is skipped.
    for (const auto& weapon : weapons)
        if (Weapons::Weapon* w = weapon.Get()) w->OnShoot.RemoveListener({this, &ShotQuest::OnShoot});
}

void ShotQuest::Start(Engine::Runtime&) {
    EventManager::OnWeaponSet.RemoveListener({this, &ShotQuest::OnWeaponSet});
    EventManager::OnWeaponSet.AddListener({this, &ShotQuest::OnWeaponSet});
}

void ShotQuest::OnWeaponSet(Character::Character* character, Weapons::Weapon* weapon) {
    if (!character || !character->IsPlayer || !weapon) return;
    // Drops handles of destroyed weapons, so the list does not grow with every respawn or match.
    std::erase_if(weapons, [](const Engine::Ref<Weapons::Weapon>& w) { return !w; });
    // The same weapon handed over again keeps one listener: a shot counts once.
    if (std::find(weapons.begin(), weapons.end(), weapon) != weapons.end()) return;
    weapons.emplace_back(weapon);
    weapon->OnShoot.AddListener({this, &ShotQuest::OnShoot});
}

void ShotQuest::OnShoot(Weapons::Weapon*) { IncreaseCurrentValue(1); }

}  // namespace Development::DailyQuests
