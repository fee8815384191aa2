#pragma once
#include <memory>

#include "Room/RoomMode.h"
#include "engine/core/SceneObject.h"

namespace Development::Character {
class ICharacterRepository;
}
namespace Development::Weapons {
class IWeaponRepository;
}

namespace Development::Managers {

class IDataManager;

// Lives for the whole run: the character and weapon catalogues, the stored selection, the mode
// of the next match and the count of matches played.
class GameManager : public Engine::Component {
public:
    static constexpr const char* CountOfGamesKey = "CountOfGames";

    static GameManager* Instance() { return instance.Get(); }

    bool EnableBotMove = false;
    bool EnableBotAttack = false;
    Room::RoomMode SelectedRoomMode = Room::RoomMode::Any;

    ~GameManager() override;

    void SelectRoomMode(Room::RoomMode roomMode) { SelectedRoomMode = roomMode; }
    void SetCharacterRepository(std::unique_ptr<Character::ICharacterRepository> repository);
    void SetWeaponRepository(std::unique_ptr<Weapons::IWeaponRepository> repository);
    void SetDataManager(std::unique_ptr<IDataManager> manager);
    Character::ICharacterRepository& CharacterRepository() const { return *characterRepository; }
    Weapons::IWeaponRepository& WeaponRepository() const { return *weaponRepository; }
    IDataManager& DataManager() const { return *dataManager; }

    static void IncreaseCountOfGames(Engine::Runtime& runtime);
    int GetCountOfGames();
    // True when a network other than loopback is reachable.
    static bool HaveConnection(Engine::Runtime& runtime);
    // Back to the menu scene at the end of this frame, without the loading routine; the match
    // is left (OnMatchLeft) at once, while the match scene still exists.
    void ExitToMainMenu();

    void VisitFields(Engine::FieldVisitor& v) override {
        v("EnableBotMove", EnableBotMove);
        v("EnableBotAttack", EnableBotAttack);
        v("SelectedRoomMode", SelectedRoomMode);
    }
    void Awake() override;
    void Start() override;

private:
    std::unique_ptr<Character::ICharacterRepository> characterRepository;
    std::unique_ptr<Weapons::IWeaponRepository> weaponRepository;
    std::unique_ptr<IDataManager> dataManager;
    bool duplicate = false;
    static inline Engine::Ref<GameManager> instance;
};

}  // namespace Development::Managers
