#pragma once
#include <string>

#include "Events/Event.h"

// The hub's argument types belong to the concerns that raise them.
namespace Engine {
class SceneObject;
class Button;
}  // namespace Engine
namespace Development::Character {
class Character;
class IPlayerController;
class Score;
}  // namespace Development::Character
namespace Development::Interface {
class IDamageable;
}
namespace Development::Weapons {
class Weapon;
}
namespace Development::Pickups {
class ScoreGemPickup;
}
namespace Development::DailyQuests {
class DailyQuest;
}
namespace Development::Room {
class Room;
}
namespace Development::UI {
enum class ButtonType : int;
}

namespace Development::Events {

using DieEvent = Event<Character::Character*, Interface::IDamageable*>;
// The character's own scene object and the new score (or level).
using PlayerScoreChangedEvent = Event<Engine::SceneObject*, int>;
using PlayerSpawned = Event<Character::Character*>;
using ControllerInitEvent = Event<Character::IPlayerController*>;
using CharacterSelectEvent = Event<Character::Character*>;
using WeaponSelectEvent = Event<Weapons::Weapon*>;
using ScoreGemEvent = Event<Pickups::ScoreGemPickup*>;
using DailyQuestEvent = Event<DailyQuests::DailyQuest*>;
using GemEvent = Event<Pickups::ScoreGemPickup*, Character::Score*>;
using MatchEvent = Event<Room::Room*, Character::Character*>;
using SetWeaponEvent = Event<Character::Character*, Weapons::Weapon*>;
using LeaveMatchEvent = Event<Room::Room*>;
using StartMatchEvent = Event<Room::Room*>;
using LoadSceneEvent = Event<const std::string&>;
using ClickButtonEvent = Event<Engine::Button*, UI::ButtonType>;
using SoundSettingsEvent = Event<bool>;
// Not a hub member: the type of each input controller's own OnAttack.
using AttackEvent = Event<bool>;

// The game's one publish-and-subscribe point. Every event is created with the program and lives
// for the whole run, across scene loads; listeners come and go with their components.
class EventManager {
public:
    EventManager() = delete;

    static DieEvent OnCharacterDead;
    static PlayerScoreChangedEvent OnPlayerScoreChanged;
    static PlayerScoreChangedEvent OnPlayerLevelChanged;
    static PlayerSpawned OnPlayerSpawned;
    static ControllerInitEvent OnControllerInited;
    static CharacterSelectEvent OnCharacterSelected;
    static WeaponSelectEvent OnWeaponSelected;
    static ScoreGemEvent ScoreGemSpawned;
    static DailyQuestEvent OnDailyQuestCompleted;
    static GemEvent ScoreGemPickedUp;
    static MatchEvent OnMatchFinished;
    static SetWeaponEvent OnWeaponSet;
    static LeaveMatchEvent OnMatchLeft;
    static StartMatchEvent OnMatchStarted;
    static LoadSceneEvent OnLoadScene;
    static LoadSceneEvent OnSceneLoaded;
    static ClickButtonEvent OnButtonClicked;
    static SoundSettingsEvent OnSoundSettingsChanged;
};

}  // namespace Development::Events
