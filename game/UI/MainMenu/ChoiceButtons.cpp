/*
 * Keeps two menu buttons labelled with the selected character and weapon. Both classes work alike:
 * the name is read from the game manager's repository on enable and at Start, and replaced when a
 * selection event arrives. Either way ends in Selected, which ignores null.
 */
#include "UI/MainMenu/ChoiceButtons.h"

#include "Character/Character.h"
#include "Character/ICharacterRepository.h"
#include "Events/EventManager.h"
#include "Managers/GameManager.h"
#include "Weapons/IWeaponRepository.h"
#include "Weapons/Weapon.h"

namespace Development::UI {

// Registered until OnDestroy rather than per showing, so hiding the button does not end its
// subscription.
void CharactersButtonUi::Awake() { Events::EventManager::OnCharacterSelected.AddListener({this, &CharactersButtonUi::Selected}); }

void CharactersButtonUi::OnDestroy() {
    Events::EventManager::OnCharacterSelected.RemoveListener({this, &CharactersButtonUi::Selected});
}

void CharactersButtonUi::OnEnable() {
    // The game manager restores the stored choice at its first frame, after this is created.
    auto* manager = Managers::GameManager::Instance();
    if (manager) Selected(manager->CharacterRepository().GetSelectedCharacter());
}

void CharactersButtonUi::Selected(Character::Character* character) {
    if (character && CharacterNameText) CharacterNameText->SetText(character->Name);  // none: the text stays
}

void WeaponsButtonUi::Awake() { Events::EventManager::OnWeaponSelected.AddListener({this, &WeaponsButtonUi::Selected}); }

void WeaponsButtonUi::OnDestroy() { Events::EventManager::OnWeaponSelected.RemoveListener({this, &WeaponsButtonUi::Selected}); }

void WeaponsButtonUi::OnEnable() {
    auto* manager = Managers::GameManager::Instance();
    // Without a manager the text stays as it is until Start or a selection event supplies a name.
    if (manager) Selected(manager->WeaponRepository().GetSelectedWeapon());
}

void WeaponsButtonUi::Selected(Weapons::Weapon* weapon) {
    if (weapon && WeaponNameText) WeaponNameText->SetText(weapon->Name);
}

THICKET_COMPONENT(CharactersButtonUi)
THICKET_COMPONENT(WeaponsButtonUi)

}  // namespace Development::UI
