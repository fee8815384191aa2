#pragma once
#include "engine/core/SceneObject.h"

namespace Development::Character {
class Character;
class PerkManager;
}  // namespace Development::Character

namespace Development::Perks {

// A bot's perk choice: at every level its character gains, one perk of its manager's list drawn
// uniformly, ignoring availability and earlier choices. Added by Character::SetBotState after
// the character's starting level is set, so only real level-ups reach it.
class BotPerkSelectionLogic : public Engine::Component {
public:
    Character::Character* GetCharacter() const { return character.Get(); }
    Character::PerkManager* GetPerkManager() const { return perkManager.Get(); }

    void Awake() override;
    void OnDestroy() override;

private:
    void OnCharacterLevelChanged(Engine::SceneObject* object, int level);

    Engine::Ref<Character::Character> character;
    Engine::Ref<Character::PerkManager> perkManager;
};

}  // namespace Development::Perks
