/*
 * Keeps the owned characters and the owned weapons as two comma-separated lists of display names
 * in the preference store. Queries read the list afresh and changes write it back as a whole, so
 * nothing is cached here; OwnedItemsList does the counting and removing. The character list goes
 * through a one-time starter step before it is read or written, while the weapon list has no such
 * step and relies on its default.
 */
#include "Character/Character.h"
#include "Managers/CharacterService.h"
#include "Managers/OwnedItemsList.h"
#include "Managers/WeaponService.h"
#include "Settings/Prefs.h"
#include "Weapons/Weapon.h"
#include "engine/platform/PreferenceStore.h"

namespace Development::Managers {

namespace {
// The first use of the character service in a run gives an empty list the starter characters.
// Remembered by database file, so another data folder (a new run in tests) gets the step again.
std::filesystem::path starterChecked;

// The path is remembered before the list is looked at, so later calls for the same database return
// at once, and a list emptied during the run is not refilled by them.
void EnsureStarterCharacters(Engine::PreferenceStore& store) {
    if (starterChecked == store.DatabasePath()) return;
    starterChecked = store.DatabasePath();
    if (store.GetString(CharacterService::BoughtCharactersKey, "").empty()) {
        store.SetString(CharacterService::BoughtCharactersKey, CharacterService::StarterCharacters);
        store.Save();
    }
}
}  // namespace

std::string CharacterService::GetBoughtCharacterString(Engine::Runtime& runtime) {
    Engine::PreferenceStore& store = Settings::Prefs(runtime);
    EnsureStarterCharacters(store);
    return store.GetString(BoughtCharactersKey, DefaultCharacter);
}

void CharacterService::SaveBoughtCharacterString(Engine::Runtime& runtime, const std::string& list) {
    Engine::PreferenceStore& store = Settings::Prefs(runtime);
    // A save may be the first use in a run, so it takes the starter step too; otherwise the next
    // read would take a list just saved as empty for a new player's and fill it.
    EnsureStarterCharacters(store);
    store.SetString(BoughtCharactersKey, list);
    store.Save();
}

int CharacterService::GetBoughtCharacterCount(Engine::Runtime& runtime) {
    return OwnedItemsList::Count(GetBoughtCharacterString(runtime));
}

bool CharacterService::IsCharacterBought(Engine::Runtime& runtime, const Character::Character& character) {
    return GetBoughtCharacterString(runtime).find(character.Name) != std::string::npos;
}

void CharacterService::BuyCharacter(Engine::Runtime& runtime, const Character::Character& character) {
    // The text read back is the base for the new list: "A,B" and a character named "C" are saved
    // as "A,B,C".
    SaveBoughtCharacterString(runtime, GetBoughtCharacterString(runtime) + "," + character.Name);
}

void CharacterService::AddBoughtCharacter(Engine::Runtime& runtime, const Character::Character& character) {
    // Sets the longer list without the Save that BuyCharacter makes, so a caller that needs it
    // written at once has to save the store itself.
    Settings::Prefs(runtime).SetString(BoughtCharactersKey, GetBoughtCharacterString(runtime) + "," + character.Name);
}

void CharacterService::RemoveCharacter(Engine::Runtime& runtime, const Character::Character& character) {
    SaveBoughtCharacterString(runtime, OwnedItemsList::Remove(GetBoughtCharacterString(runtime), character.Name));
}

std::string WeaponService::GetBoughtWeaponString(Engine::Runtime& runtime) {
    // A store without this key reads as DefaultWeapon, so the first purchase writes the default
    // weapon's name along with the new one.
    return Settings::Prefs(runtime).GetString(BoughtWeaponsKey, DefaultWeapon);
}

void WeaponService::SaveBoughtWeaponString(Engine::Runtime& runtime, const std::string& list) {
    Engine::PreferenceStore& store = Settings::Prefs(runtime);
    store.SetString(BoughtWeaponsKey, list);
    store.Save();
}

int WeaponService::GetBoughtWeaponCount(Engine::Runtime& runtime) {
    return OwnedItemsList::Count(GetBoughtWeaponString(runtime));
}

bool WeaponService::IsWeaponBought(Engine::Runtime& runtime, const Weapons::Weapon* weapon) {
    // A null weapon counts as not bought, and the check comes first because the name is read
    // through the pointer.
    return weapon && GetBoughtWeaponString(runtime).find(weapon->Name) != std::string::npos;
}

void WeaponService::BuyWeapon(Engine::Runtime& runtime, const Weapons::Weapon& weapon) {
    SaveBoughtWeaponString(runtime, GetBoughtWeaponString(runtime) + "," + weapon.Name);
}

void WeaponService::AddBoughtWeapon(Engine::Runtime& runtime, const Weapons::Weapon& weapon) {
    Settings::Prefs(runtime).SetString(BoughtWeaponsKey, GetBoughtWeaponString(runtime) + "," + weapon.Name);
}

void WeaponService::RemoveWeapon(Engine::Runtime& runtime, const Weapons::Weapon& weapon) {
    SaveBoughtWeaponString(runtime, OwnedItemsList::Remove(GetBoughtWeaponString(runtime), weapon.Name));
}

}  // namespace Development::Managers
