/*
 * Keeps a single manager alive across scene loads and restores the player's selection when it
 * starts. Awake decides which instance stays and builds the repositories and the data manager,
 * which Start and the accessors then rely on. After that, selection events reach those objects
 * straight from the hub, not through this class. The count of games lives in the preference store,
 * so it can be raised without an instance.
 */
#include "Managers/GameManager.h"

#include <climits>

#include "Character/Character.h"
#include "Character/MockCharacterRepository.h"
#include "Events/EventManager.h"
#include "Managers/PrefsDataManager.h"
#include "Managers/SceneLoader.h"
#include "Room/Room.h"
#include "Settings/Prefs.h"
#include "Weapons/MockWeaponRepository.h"
#include "Weapons/Weapon.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Runtime.h"
#include "engine/platform/NetworkReachability.h"
#include "engine/platform/PreferenceStore.h"

namespace Development::Managers {

namespace {
constexpr const char* MenuSceneName = "MenuScene";
constexpr const char* DefaultCharacterName = "Bob";
constexpr const char* DefaultWeaponName = "Big Boy";

// Compares the display name, unlike the stored selection, which is looked up by object name.
template <class T, class List>
T* SingleNamed(const List& list, const std::string& name) {
    T* found = nullptr;
    for (T* item : list)
        if (item->Name == name) {
            if (found) throw Engine::InvalidOperationException("two catalogue entries are named '" + name + "'");
            found = item;
        }
    return found;
}
}  // namespace

// Defined here because the header only forward-declares the owned types, and unique_ptr needs them
// complete to delete them.
GameManager::~GameManager() = default;

void GameManager::Awake() {
    if (instance && instance.Get() != this) {
        // The first instance wins. A later one builds no repositories, so this flag has to keep
        // Start from using its null pointers.
        duplicate = true;
        GetRuntime().Destroy(Host());
        return;
    }
    instance = this;
    GetRuntime().DontDestroyOnLoad(Host());
    characterRepository = std::make_unique<Character::MockCharacterRepository>(GetRuntime());
    weaponRepository = std::make_unique<Weapons::MockWeaponRepository>(GetRuntime());
    dataManager = std::make_unique<PrefsDataManager>(GetRuntime());
}

// Restores the selection without announcing it.
void GameManager::Start() {
    if (duplicate) return;
    Character::Character* character = dataManager->LoadSelectedCharacter();
    // Reached when the stored name fits no template. If the catalogue lacks the default as well,
    // null is passed on as the selection.
    if (!character) character = SingleNamed<Character::Character>(characterRepository->Characters(), DefaultCharacterName);
    // Set directly: raising OnCharacterSelected would make the data manager write a mere fallback
    // to the store.
    characterRepository->SetSelectedCharacter(character);
    Weapons::Weapon* weapon = dataManager->LoadSelectedWeapon();
    if (!weapon) weapon = SingleNamed<Weapons::Weapon>(weaponRepository->Weapons(), DefaultWeaponName);
    weaponRepository->SetSelectedWeapon(weapon);
}

// The previous repository is destroyed here, so a reference taken earlier from
// CharacterRepository() no longer holds.
void GameManager::SetCharacterRepository(std::unique_ptr<Character::ICharacterRepository> repository) {
    characterRepository = std::move(repository);
}
void GameManager::SetWeaponRepository(std::unique_ptr<Weapons::IWeaponRepository> repository) {
    weaponRepository = std::move(repository);
}
void GameManager::SetDataManager(std::unique_ptr<IDataManager> manager) { dataManager = std::move(manager); }

void GameManager::IncreaseCountOfGames(Engine::Runtime& runtime) {
    auto& store = Settings::Prefs(runtime);
    // Saturates: the count of a very long career stays at the top instead of turning negative.
    const int count = Settings::ReadStoredInt(store, CountOfGamesKey, 0, 0);
    store.SetInt(CountOfGamesKey, count == INT_MAX ? INT_MAX : count + 1);
    store.Save();
}

int GameManager::GetCountOfGames() { return Settings::ReadStoredInt(Settings::Prefs(GetRuntime()), CountOfGamesKey, 0, 0); }

bool GameManager::HaveConnection(Engine::Runtime& runtime) {
    auto* network = runtime.GetSystem<Engine::NetworkReachability>();
    // Without a network system in the runtime the answer is no connection.
    return network && network->IsReachable();
}

void GameManager::ExitToMainMenu() {
    GetRuntime().LoadScene(MenuSceneName);
    // Listeners of the menu's arrival (the menu music) hear of it as after any load.
    if (SceneLoader* loader = SceneLoader::Instance()) loader->AnnounceWhenLoaded(MenuSceneName);
    // Listeners have to accept a null room, which is what they get when the scene holds none.
    Events::EventManager::OnMatchLeft.Invoke(GetRuntime().FindObjectOfType<Room::Room>());
}

THICKET_COMPONENT(GameManager)

}  // namespace Development::Managers
