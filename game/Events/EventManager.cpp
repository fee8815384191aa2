#include "Events/EventManager.h"

#include "DailyQuests/DailyQuest.h"
#include "engine/core/Log.h"

namespace Development::Events {

// Defined in declaration order; the hub's own listener is added right after, in this file, so
// it is in place before anything can raise an event.
DieEvent EventManager::OnCharacterDead;
PlayerScoreChangedEvent EventManager::OnPlayerScoreChanged;
PlayerScoreChangedEvent EventManager::OnPlayerLevelChanged;
PlayerSpawned EventManager::OnPlayerSpawned;
ControllerInitEvent EventManager::OnControllerInited;
CharacterSelectEvent EventManager::OnCharacterSelected;
WeaponSelectEvent EventManager::OnWeaponSelected;
ScoreGemEvent EventManager::ScoreGemSpawned;
DailyQuestEvent EventManager::OnDailyQuestCompleted;
GemEvent EventManager::ScoreGemPickedUp;
MatchEvent EventManager::OnMatchFinished;
SetWeaponEvent EventManager::OnWeaponSet;
LeaveMatchEvent EventManager::OnMatchLeft;
StartMatchEvent EventManager::OnMatchStarted;
LoadSceneEvent EventManager::OnLoadScene;
LoadSceneEvent EventManager::OnSceneLoaded;
ClickButtonEvent EventManager::OnButtonClicked;
SoundSettingsEvent EventManager::OnSoundSettingsChanged;

namespace {
const bool questLogInstalled = [] {
    EventManager::OnDailyQuestCompleted.AddListener(
        [](DailyQuests::DailyQuest* quest) { Engine::Debug::Log("Daily quest completed " + quest->Name); });
    return true;
}();
}  // namespace

}  // namespace Development::Events
