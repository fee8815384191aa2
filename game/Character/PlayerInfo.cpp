#include "Character/PlayerInfo.h"

#include "Character/Character.h"
#include "Events/EventManager.h"
#include "Weapons/IOwnedBy.h"

namespace Development::Character {

// Subscribed for good: the hub skips this listener once the character is gone.
void PlayerInfo::Start() { Events::EventManager::OnCharacterDead.AddListener({this, &PlayerInfo::OnCharacterDead}); }

void PlayerInfo::OnCharacterDead(Character* character, Interface::IDamageable* damageable) {
    Engine::SceneObject* killer = Weapons::OwnerOf(damageable);
    if (killer == &Host()) {
        if (auto* killerCharacter = killer->GetComponent<Character>())
            if (killerCharacter->PlayerInfo) killerCharacter->PlayerInfo->Kills += 1;
    }
    if (character && &character->Host() == &Host()) Deaths += 1;
}

THICKET_COMPONENT(PlayerInfo)

}  // namespace Development::Character
