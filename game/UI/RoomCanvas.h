#pragma once
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"

namespace Engine {
class Button;
class Text;
}  // namespace Engine
namespace Development::Character {
class Character;
}
namespace Development::Interface {
class IDamageable;
}
namespace Development::Managers {
class SceneLoader;
}
namespace Development::Room {
class Room;
class RoomManager;
class RespawnManager;
}  // namespace Development::Room

namespace Development::UI {

class AdLoadingPanel;
class Leaderboard;
class LeaderboardPlace;

// The screens of one match and their order: the live leaderboard, the in-match menu, the
// game-over panel with its leave countdown and continue offers after the player's death in
// Deathmatch, and the statistics panel that closes every match.
//
// The match is left once, through Leave: by the countdown or the leave button ("normal"), by the
// in-match menu ("leave"), and in Battle Royale when the statistics are due (the player's death
// after GameOverPanelDelay, or the finish with the player alive). Leaving finishes the room and
// raises OnMatchLeft, which pays the reward first; the statistics panel opens only from there.
class RoomCanvas : public Engine::Component {
public:
    Engine::Ref<Engine::Button> LeaveMatchButton;  // game-over panel: leave now
    Engine::Ref<Engine::Button> RespawnButton;     // game-over panel: continue for a video
    Engine::Ref<UI::Leaderboard> Leaderboard;
    Engine::Ref<Engine::Text> LeaveMatchTimer;  // the whole seconds left of the countdown
    float LeaveMatchTime = 5;                   // scaled seconds
    Engine::Ref<Engine::SceneObject> StatisticsPanel;
    Engine::Ref<Engine::SceneObject> GameOverPanel;
    float GameOverPanelDelay = 2;                  // scaled seconds from the player's death
    Engine::Ref<Engine::Button> ToMainMenuButton;  // in-match menu: abandon the match
    Engine::Ref<AdLoadingPanel> Panel;             // waits for the continue's video
    Engine::Ref<Engine::SceneObject> MenuPanel;
    Engine::Ref<Engine::Button> OpenMenuButton;   // on the HUD
    Engine::Ref<Engine::Button> CloseMenuButton;  // in-match menu: back to the match
    Engine::Ref<Engine::Button> ExitButton;       // statistics: back to the main menu

    void ShowGameOverPanel();
    void HideGameOverPanel();
    void UpdateLeaderboard();
    void SetCharacterPlace(Character::Character& character, LeaderboardPlace& row, int place);
    void ClearPlace(LeaderboardPlace& row);
    void SetGameOverPanelStatus(bool state);
    void SetStatisticsPanelVisibility(bool state);
    void SetMenuPanelVisibility(bool state);
    void OpenMenu() { SetMenuPanelVisibility(true); }
    void CloseMenu() { SetMenuPanelVisibility(false); }
    void NormalLeaveMatch();
    void LeaveRoom();
    // The continue offer: the video at once when one is ready, else the waiting panel. One
    // request at a time: presses while a video plays or the panel waits do nothing.
    void RespawnClicked();
    // The player gave up waiting for the video: the countdown starts again from its full length.
    void ContinueLeaveMatch();
    void ToMainMenu();
    // Continues after a death (a granted video, or hard coins paid): hides the game-over panel
    // and brings the player back at once. Acts once per death, never after the match was left.
    void Respawn();
    // A continue could be granted now: the player lies dead in a match not left, and none was
    // granted for this death yet.
    bool CanContinue() const;

    // The whole seconds the countdown shows with `remaining` scaled seconds left: rounded to
    // the nearest, a half to the even neighbour, never below 0.
    static int CountdownSeconds(float remaining);

    bool IsMatchLeft() const { return matchLeft; }
    bool IsCountdownRunning() const { return countdownRunning; }
    // The player's place: 1 + the other characters alive when the player died (or, alive, when
    // the match was left); 0 before either.
    int PlayerPlace() const { return playerPlace; }
    Character::Character* Player() const { return player.Get(); }

    void VisitFields(Engine::FieldVisitor& v) override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void OnCharacterSpawned(Character::Character* character);
    void OnScoreChanged(Engine::SceneObject* object, int score);
    void OnCharacterDead(Character::Character* character, Interface::IDamageable* source);
    void OnMatchFinished(Room::Room* room, Character::Character* winner);
    void OnMatchLeft(Room::Room* room);
    void Leave(const char* leaveType);
    void NotePlayerDeath();
    void StartGameOverRoutine();
    void StopLeaveCountdown();
    void StopGameOverRoutine();
    Room::Room* CurrentRoom() const;
    bool IsBattleRoyale() const;
    Engine::Routine GameOverPanelAfter(float delay);
    Engine::Routine LeaveMatchCountdown(float time);
    Engine::Routine LeaveAfterThisFrame();
    void HandleKeys();
    void CloseWaitingPanel();

    Engine::Ref<Character::Character> player;
    Engine::Ref<Room::RoomManager> roomManager;
    Engine::Ref<Room::RespawnManager> respawnManager;
    Engine::Ref<Managers::SceneLoader> sceneLoader;
    Engine::RoutineHandle leaveMatchRoutine;
    Engine::RoutineHandle gameOverPanelRoutine;
    float currentTime = 0;
    bool matchLeft = false;
    bool countdownRunning = false;
    bool continueGranted = false;  // for the player's current death
    bool leavingToMenu = false;
    bool winnerLeaving = false;
    int playerPlace = 0;
    // Reused by every leaderboard refresh.
    std::vector<Character::Character*> ranking;
    std::string scratch;
};

}  // namespace Development::UI
