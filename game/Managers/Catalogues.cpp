// The character and weapon catalogues and the stored selection.
#include "Character/Character.h"
#include "Character/MockCharacterRepository.h"
#include "Events/EventManager.h"
#include "Managers/PrefsDataManager.h"
#include "Settings/Prefs.h"
#include "Weapons/MockWeaponRepository.h"
#include "Weapons/Weapon.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Runtime.h"
#include "engine/platform/PreferenceStore.h"

namespace Development {

namespace {

// Returns the T component of each template in the folder, in the order the loader gives them, and
// skips a template that has no T. The pointers lead into the templates themselves; the list owns
// nothing.
template <class T>
std::vector<T*> TemplatesWith(Engine::Runtime& runtime, const char* folder) {
    std::vector<T*> result;
    for (Engine::SceneObject* t : runtime.Resources().LoadAllTemplates(folder))
        if (T* component = t->GetComponent<T>()) result.push_back(component);
    return result;
}

// The single template of the list with this object name; none when nothing matches. Two with
// the same name are a content error.
template <class T>
T* SingleByObjectName(const std::vector<T*>& list, const std::string& name) {
    T* found = nullptr;
    for (T* item : list)
        if (item->Host().Name() == name) {
            // The scan goes on after a match, since only a full pass can reveal a second template
            // with the name.
            if (found) throw Engine::InvalidOperationException("two templates are named '" + name + "'");
            found = item;
        }
    return found;
}

}  // namespace

namespace Character {

MockCharacterRepository::MockCharacterRepository(Engine::Runtime& rt) : runtime(rt) {
    // Bound to this object, so the destructor has to hand the hub the same object and method pair;
    // the hub is static and would otherwise keep a listener for a repository that is gone.
    Events::EventManager::OnCharacterSelected.AddListener({this, &MockCharacterRepository::OnCharacterSelected});
}

MockCharacterRepository::~MockCharacterRepository() {
    Events::EventManager::OnCharacterSelected.RemoveListener({this, &MockCharacterRepository::OnCharacterSelected});
}

const std::vector<Character*>& MockCharacterRepository::Characters() {
    // A flag rather than a test for an empty list, so a folder that yields nothing is scanned just
    // once.
    if (!loaded) {
        loaded = true;
        // The filter goes by the template's object name, not the display name. PrefsDataManager
        // builds its own list without it.
        for (Character* c : TemplatesWith<Character>(runtime, "Characters"))
            if (c->Host().Name() != "MariaChar") characters.push_back(c);
    }
    return characters;
}

}  // namespace Character

namespace Weapons {

MockWeaponRepository::MockWeaponRepository(Engine::Runtime& rt) : runtime(rt) {
    Events::EventManager::OnWeaponSelected.AddListener({this, &MockWeaponRepository::OnWeaponSelected});
}

MockWeaponRepository::~MockWeaponRepository() {
    Events::EventManager::OnWeaponSelected.RemoveListener({this, &MockWeaponRepository::OnWeaponSelected});
}

const std::vector<Weapon*>& MockWeaponRepository::Weapons() {
    if (!loaded) {
        loaded = true;
        weapons = TemplatesWith<Weapon>(runtime, "Weapons");
    }
    return weapons;
}

}  // namespace Weapons

namespace Managers {

PrefsDataManager::PrefsDataManager(Engine::Runtime& rt) : runtime(rt) {
    // These two listeners are what stores a selection: whoever raises either event gets it saved
    // without calling this class.
    Events::EventManager::OnCharacterSelected.AddListener({this, &PrefsDataManager::SaveSelectedCharacter});
    Events::EventManager::OnWeaponSelected.AddListener({this, &PrefsDataManager::SaveSelectedWeapon});
    // Both lists are filled up front because the load methods just search them.
    characters = TemplatesWith<Character::Character>(runtime, "Characters");
    weapons = TemplatesWith<Weapons::Weapon>(runtime, "Weapons");
}

PrefsDataManager::~PrefsDataManager() {
    Events::EventManager::OnCharacterSelected.RemoveListener({this, &PrefsDataManager::SaveSelectedCharacter});
    Events::EventManager::OnWeaponSelected.RemoveListener({this, &PrefsDataManager::SaveSelectedWeapon});
}

Character::Character* PrefsDataManager::LoadSelectedCharacter() {
    // Null when the stored name matches no template; GameManager::Start then falls back to its
    // default.
    return SingleByObjectName(characters, Settings::Prefs(runtime).GetString(SelectedCharacterKey, ""));
}

void PrefsDataManager::SaveSelectedCharacter(Character::Character* character) {
    // A null selection leaves the stored name as it was.
    if (!character) return;
    auto& store = Settings::Prefs(runtime);
    store.SetString(SelectedCharacterKey, character->Host().Name());
    store.Save();
}

Weapons::Weapon* PrefsDataManager::LoadSelectedWeapon() {
    return SingleByObjectName(weapons, Settings::Prefs(runtime).GetString(SelectedWeaponKey, ""));
}

void PrefsDataManager::SaveSelectedWeapon(Weapons::Weapon* weapon) {
    if (!weapon) return;
    auto& store = Settings::Prefs(runtime);
    // The object name is stored because LoadSelectedWeapon compares object names; a display name
    // would not be found wherever the two differ.
    store.SetString(SelectedWeaponKey, weapon->Host().Name());
    store.Save();
}

}  // namespace Managers

}  // namespace Development
