#pragma once
#include <memory>
#include <string>
#include <vector>

#include "Character/CharacterGrid.h"
#include "engine/core/SceneObject.h"

namespace Development::Character {
class Character;
}
namespace Development::Managers {
class GameManager;
}

namespace Development::Room {

class Room;
class ISpawnManager;

// The match scene's organiser: clones the room of the selected mode when the scene has loaded,
// spawns the player and the bots, names the bots, lists every character of the match and holds
// the game's time scale.
class RoomManager : public Engine::Component {
public:
    static constexpr const char* NicknamesResource = "logins";

    float Slow = 1;  // time scale applied every frame
    int NumberOfBots = 7;
    // Every character of the match in spawn order, the player first; the dead stay listed.
    std::vector<Engine::Ref<Character::Character>> Characters;
    // Where the listed characters stand, for searches around a point; brought up to date with
    // the list and the characters' moves on every call.
    const Character::CharacterGrid& Grid();

    ~RoomManager() override;

    Room* CurrentRoom();
    void SetSpawnManager(std::unique_ptr<ISpawnManager> manager);
    ISpawnManager& SpawnManager() const { return *spawnManager; }
    void SpawnPlayer();
    static const std::vector<std::string>& Nicknames() { return nicknames; }
    // Replaces the nickname list from a text (one per "\n"-separated line, empty lines dropped).
    static void SetNicknames(std::string_view text);

    void VisitFields(Engine::FieldVisitor& v) override {
        v("Slow", Slow);
        v("NumberOfBots", NumberOfBots);
    }
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void OnPlayerSpawned(Character::Character* character);
    void OnSceneLoaded();
    Engine::Routine SpawnBots();
    void GiveRandomNickname(Character::Character& character);
    bool NicknameTaken(const std::string& name) const;

    Engine::Ref<Room> currentRoom;
    std::unique_ptr<ISpawnManager> spawnManager;
    Engine::Ref<Managers::GameManager> gameManager;
    Character::CharacterGrid grid;
    uint64_t sceneLoadedListener = 0;
    static inline std::vector<std::string> nicknames;
};

}  // namespace Development::Room
