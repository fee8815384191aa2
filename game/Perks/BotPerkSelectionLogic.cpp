/*
 * Listens to the shared level event from Awake to OnDestroy and answers a level change of its own
 * object by passing a random perk to TakePerk of the PerkManager found beside it.
 */
#include "Perks/BotPerkSelectionLogic.h"

#include "Character/Character.h"
#include "Character/PerkManager.h"
#include "Events/EventManager.h"
#include "engine/core/Runtime.h"

namespace Development::Perks {

void BotPerkSelectionLogic::Awake() {
    character = Engine::Ref<Character::Character>(GetComponent<Character::Character>());
    perkManager = Engine::Ref<Character::PerkManager>(GetComponent<Character::PerkManager>());
    Events::EventManager::OnPlayerLevelChanged.AddListener({this, &BotPerkSelectionLogic::OnCharacterLevelChanged});
}

void BotPerkSelectionLogic::OnDestroy() {
    Events::EventManager::OnPlayerLevelChanged.RemoveListener({this, &BotPerkSelectionLogic::OnCharacterLevelChanged});
}

void BotPerkSelectionLogic::OnCharacterLevelChanged(Engine::SceneObject* object, int) {
    if (object != &Host()) return;
    Character::PerkManager* manager = perkManager.Get();
    if (!manager || manager->Perks().empty()) return;
    const int count = static_cast<int>(manager->Perks().size());
    // The empty list has returned above, as it has no valid index. The draw relies on Range
    // leaving out its upper bound: with 3 perks the index is 0, 1 or 2.
    manager->TakePerk(*manager->Perks()[static_cast<size_t>(GetRuntime().GetRandom().Range(0, count))]);
}

THICKET_COMPONENT(BotPerkSelectionLogic)

}  // namespace Development::Perks
