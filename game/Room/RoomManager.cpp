/*
 * Sets up a match and keeps the list of its characters. Awake prepares the nicknames, the list,
 * the spawn manager and the listeners; the scene-loaded callback then clones the room of the
 * selected mode, and Start spawns the player and then the bots. Spawned characters enter the list
 * through the OnPlayerSpawned event, where a nameless bot first gets a nickname no listed
 * character has. The other match code reads that list directly or searches it through the grid.
 */
#include "Room/RoomManager.h"

#include <algorithm>

#include "Character/Character.h"
#include "Character/ICharacterRepository.h"
#include "Character/PlayerInfo.h"
#include "Character/ShootController.h"
#include "Events/EventManager.h"
#include "Managers/GameManager.h"
#include "Room/MockSpawnManager.h"
#include "Room/Room.h"
#include "Settings/PlayerProfile.h"
#include "Weapons/IWeaponRepository.h"
#include "Weapons/Weapon.h"
#include "engine/core/Runtime.h"

namespace Development::Room {

namespace {
constexpr const char* DeathmatchRoomPath = "Rooms\\DeathmatchRoom";
constexpr const char* BattleRoyaleRoomPath = "Rooms\\BattleRoyaleRoom";
}  // namespace

// Defined here because the header only forward-declares ISpawnManager, and deleting it through
// unique_ptr needs the complete type.
RoomManager::~RoomManager() = default;

void RoomManager::SetNicknames(std::string_view text) {
    // The casts matter where char is signed: a negative value would never equal 0xEF.
    if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF && static_cast<unsigned char>(text[1]) == 0xBB &&
        static_cast<unsigned char>(text[2]) == 0xBF)
        text.remove_prefix(3);  // byte-order mark
    std::vector<std::string> names;
    size_t start = 0;
    // For "A\n\nB" the steps are: "A" at 0 to 1, an empty line at 2 that is dropped, then "B" at 3
    // to 4; start becomes 5, past the size of 4, and the loop ends.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) names.emplace_back(text.substr(start, end - start));  // "\r" stays, as written
        start = end + 1;
    }
    // The list is static, so every manager shares it and it outlives the match.
    nicknames = std::move(names);
}

void RoomManager::Awake() {
    // If the resource can't be loaded, the nicknames already held stay in use.
    if (auto text = GetRuntime().Resources().LoadText(NicknamesResource)) SetNicknames(*text);
    gameManager = Engine::Ref<Managers::GameManager>(Managers::GameManager::Instance());
    Characters.clear();
    // Characters already present in the scene are listed without waiting for a spawn event.
    for (auto* c : GetRuntime().FindObjectsOfType<Character::Character>()) Characters.emplace_back(c);
    spawnManager = std::make_unique<MockSpawnManager>(GetRuntime());
    Events::EventManager::OnPlayerSpawned.AddListener({this, &RoomManager::OnPlayerSpawned});
    // The callback holds a weak reference, so a call after this manager is gone does nothing.
    Engine::Ref<RoomManager> self(this);
    sceneLoadedListener = GetRuntime().AddSceneLoadedListener([self](Engine::Scene&) {
        if (RoomManager* manager = self.Get()) manager->OnSceneLoaded();
    });
}

const Character::CharacterGrid& RoomManager::Grid() {
    // Refreshed before it is handed out, so callers should ask again instead of keeping the
    // reference for later frames.
    grid.Refresh(Characters, GetRuntime());
    return grid;
}

void RoomManager::OnDestroy() {
    Events::EventManager::OnPlayerSpawned.RemoveListener({this, &RoomManager::OnPlayerSpawned});
    GetRuntime().RemoveSceneLoadedListener(sceneLoadedListener);
}

void RoomManager::OnSceneLoaded() {
    if (!gameManager) return;
    const char* path = nullptr;
    switch (gameManager->SelectedRoomMode) {
        case RoomMode::BattleRoyale:
            path = BattleRoyaleRoomPath;
            break;
        case RoomMode::Deathmatch:
            path = DeathmatchRoomPath;
            break;
        // No room belongs to this value, so nothing is cloned.
        case RoomMode::Any:
            return;
    }
    GetRuntime().Instantiate(GetRuntime().Resources().RequireTemplate(path));
}

Room* RoomManager::CurrentRoom() {
    // The found room is cached; the search is repeated while there is none or after it was
    // destroyed.
    if (!currentRoom) currentRoom = Engine::Ref<Room>(GetRuntime().FindObjectOfType<Room>());
    return currentRoom.Get();
}

void RoomManager::SetSpawnManager(std::unique_ptr<ISpawnManager> manager) { spawnManager = std::move(manager); }

void RoomManager::Start() {
    SpawnPlayer();
    StartRoutine(SpawnBots());
}

// Written every frame, so a time scale set elsewhere lasts only until the next update; change Slow
// instead.
void RoomManager::Update() { GetRuntime().GetTime().SetTimeScale(Slow); }

void RoomManager::SpawnPlayer() {
    if (!gameManager) return;
    auto& catalogue = gameManager->CharacterRepository();
    Character::Character* chosen = catalogue.GetSelectedCharacter();
    // Falls back to the first character of the catalogue; with an empty one no player is spawned.
    if (!chosen && !catalogue.Characters().empty()) chosen = catalogue.Characters().front();
    if (!chosen) return;
    Character::Character* player = spawnManager->SpawnCharacter(chosen->Host());
    if (!player || !player->PlayerInfo) return;
    if (auto* profile = GetRuntime().FindObjectOfType<Settings::PlayerProfile>())
        player->PlayerInfo->Name = profile->PlayerNickname();
}

// All bots in the routine's first step.
Engine::Routine RoomManager::SpawnBots() {
    if (gameManager) {
        const auto& characters = gameManager->CharacterRepository().Characters();
        const auto& weapons = gameManager->WeaponRepository().Weapons();
        Engine::Random& random = GetRuntime().GetRandom();
        for (int i = 0; i < NumberOfBots && !characters.empty(); ++i) {
            // The index stays valid only because Range leaves out its upper bound; the loop
            // condition rules out an empty list.
            Character::Character* pick = characters[static_cast<size_t>(random.Range(0, static_cast<int>(characters.size())))];
            Character::Character* bot = spawnManager->SpawnBotCharacter(pick->Host(), Bots::BotDifficulty::Middle);
            if (!bot || weapons.empty()) continue;
            Weapons::Weapon* weapon = weapons[static_cast<size_t>(random.Range(0, static_cast<int>(weapons.size())))];
            if (bot->ShootController) bot->ShootController->SetWeapon(weapon);
        }
    }
    co_return;
}

void RoomManager::OnPlayerSpawned(Character::Character* character) {
    if (!character) return;
    // Only an empty name is filled in, so a bot announced again keeps the nickname it has.
    if (!character->IsPlayer && character->PlayerInfo && character->PlayerInfo->Name.empty()) GiveRandomNickname(*character);
    // A character that was found in Awake or announced before is not listed twice.
    const bool listed = std::any_of(Characters.begin(), Characters.end(), [&](const auto& c) { return c.Get() == character; });
    if (!listed) Characters.emplace_back(character);
}

bool RoomManager::NicknameTaken(const std::string& name) const {
    return std::any_of(Characters.begin(), Characters.end(), [&](const auto& c) {
        return c && c->PlayerInfo && c->PlayerInfo->Name == name;
    });
}

// A name nobody in the match has. When every nickname of the list is taken (a list shorter than
// the match), the drawn nickname gets the smallest number that makes it unique: "Fox 2".
void RoomManager::GiveRandomNickname(Character::Character& character) {
    Engine::Random& random = GetRuntime().GetRandom();
    std::string name = nicknames.empty() ? std::string("Bot")
                                         : nicknames[static_cast<size_t>(random.Range(0, static_cast<int>(nicknames.size())))];
    // Decides whether drawing again can succeed: without one free nickname the loop below would
    // never end.
    const bool anyFree = std::any_of(nicknames.begin(), nicknames.end(), [&](const std::string& n) { return !NicknameTaken(n); });
    if (anyFree) {
        while (NicknameTaken(name)) name = nicknames[static_cast<size_t>(random.Range(0, static_cast<int>(nicknames.size())))];
    } else {
        const std::string base = name;
        // With an empty list the bots become "Bot", "Bot 2", "Bot 3": the first name is free, so
        // the loop adds no number to it.
        for (int n = 2; NicknameTaken(name); ++n) name = base + " " + std::to_string(n);
    }
    character.PlayerInfo->Name = name;
}

THICKET_COMPONENT(RoomManager)

}  // namespace Development::Room
