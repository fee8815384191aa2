/*
 * Listens for character deaths from Start until destruction and adds one for each kill whose
 * damage source is owned by the player.
 */
#include "DailyQuests/MakeFragsQuest.h"

#include "Events/EventManager.h"
#include "Weapons/IOwnedBy.h"

namespace Development::DailyQuests {

using Events::EventManager;

MakeFragsQuest::~MakeFragsQuest() { EventManager::OnCharacterDead.RemoveListener({this, &MakeFragsQuest::OnCharacterDead}); }

void MakeFragsQuest::Start(Engine::Runtime&) {
    // Removing first leaves a single registration if Start runs again; with two, one kill would
    // count twice.
    EventManager::OnCharacterDead.RemoveListener({this, &MakeFragsQuest::OnCharacterDead});
    EventManager::OnCharacterDead.AddListener({this, &MakeFragsQuest::OnCharacterDead});
}

// A source without an owner (the zone) credits nobody.
void MakeFragsQuest::OnCharacterDead(Character::Character*, Interface::IDamageable* source) {
    if (PlayerOn(Weapons::OwnerOf(source))) IncreaseCurrentValue(1);
}

}  // namespace Development::DailyQuests
