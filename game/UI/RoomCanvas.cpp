#include "UI/RoomCanvas.h"

#include <charconv>
#include <cmath>

#include "Ads/AdPlacements.h"
#include "Ads/AdsComponent.h"
#include "Character/Character.h"
#include "Character/PlayerInfo.h"
#include "Character/Score.h"
#include "Events/EventManager.h"
#include "Managers/ISceneRepository.h"
#include "Managers/SceneLoader.h"
#include "Room/DeathmatchRoom.h"
#include "Room/RespawnManager.h"
#include "Room/Room.h"
#include "Room/RoomManager.h"
#include "Services/Analytics/AnalyticsManager.h"
#include "UI/AdLoadingPanel.h"
#include "UI/Leaderboard.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Development::UI {

using Events::EventManager;

namespace {

void SetNumber(Engine::Text& text, int value) {
    char buffer[16];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    text.SetText(std::string_view(buffer, static_cast<size_t>(end - buffer)));
}

void SetShown(const Engine::Ref<Engine::SceneObject>& object, bool state) {
    if (object && object->ActiveSelf() != state) object->SetActive(state);
}

bool Shown(const Engine::Ref<Engine::SceneObject>& object) { return object && object->ActiveInHierarchy(); }

}  // namespace

void RoomCanvas::VisitFields(Engine::FieldVisitor& v) {
    v("LeaveMatchButton", LeaveMatchButton);
    v("RespawnButton", RespawnButton);
    v("Leaderboard", Leaderboard);
    v("LeaveMatchTimer", LeaveMatchTimer);
    v("LeaveMatchTime", LeaveMatchTime);
    v("StatisticsPanel", StatisticsPanel);
    v("GameOverPanel", GameOverPanel);
    v("GameOverPanelDelay", GameOverPanelDelay);
    v("ToMainMenuButton", ToMainMenuButton);
    v("Panel", Panel);
    v("MenuPanel", MenuPanel);
    v("OpenMenuButton", OpenMenuButton);
    v("CloseMenuButton", CloseMenuButton);
    v("ExitButton", ExitButton);
}

int RoomCanvas::CountdownSeconds(float remaining) {
    const float rounded = std::nearbyint(remaining);
    if (!(rounded > 0.0f)) return 0;
    return rounded >= 2147483647.0f ? 2147483647 : static_cast<int>(rounded);
}

void RoomCanvas::Awake() {
    Engine::Runtime& runtime = GetRuntime();
    roomManager = Engine::Ref<Room::RoomManager>(runtime.FindObjectOfType<Room::RoomManager>());
    respawnManager = Engine::Ref<Room::RespawnManager>(runtime.FindObjectOfType<Room::RespawnManager>());
    Managers::SceneLoader* loader = Managers::SceneLoader::Instance();
    sceneLoader = Engine::Ref<Managers::SceneLoader>(loader ? loader : runtime.FindObjectOfType<Managers::SceneLoader>());
    EventManager::OnPlayerSpawned.AddListener({this, &RoomCanvas::OnCharacterSpawned});
    EventManager::OnPlayerScoreChanged.AddListener({this, &RoomCanvas::OnScoreChanged});
    EventManager::OnMatchFinished.AddListener({this, &RoomCanvas::OnMatchFinished});
    if (ToMainMenuButton) ToMainMenuButton->OnClick.AddListener(this, &RoomCanvas::LeaveRoom);
}

void RoomCanvas::Start() {
    EventManager::OnCharacterDead.AddListener({this, &RoomCanvas::OnCharacterDead});
    // After the reward manager, which subscribed with the scene: the payment is made before the
    // statistics open.
    EventManager::OnMatchLeft.AddListener({this, &RoomCanvas::OnMatchLeft});
    if (LeaveMatchButton) LeaveMatchButton->OnClick.AddListener(this, &RoomCanvas::NormalLeaveMatch);
    if (RespawnButton) RespawnButton->OnClick.AddListener(this, &RoomCanvas::RespawnClicked);
    if (OpenMenuButton) OpenMenuButton->OnClick.AddListener(this, &RoomCanvas::OpenMenu);
    if (CloseMenuButton) CloseMenuButton->OnClick.AddListener(this, &RoomCanvas::CloseMenu);
    if (ExitButton) ExitButton->OnClick.AddListener(this, &RoomCanvas::ToMainMenu);
    if (Leaderboard && Leaderboard->PlayerPlace) Leaderboard->PlayerPlace->Host().SetActive(false);
    if (!matchLeft) {
        SetShown(GameOverPanel, false);
        SetShown(StatisticsPanel, false);
        SetShown(MenuPanel, false);
    }
    UpdateLeaderboard();
}

void RoomCanvas::OnDestroy() {
    EventManager::OnPlayerSpawned.RemoveListener({this, &RoomCanvas::OnCharacterSpawned});
    EventManager::OnPlayerScoreChanged.RemoveListener({this, &RoomCanvas::OnScoreChanged});
    EventManager::OnMatchFinished.RemoveListener({this, &RoomCanvas::OnMatchFinished});
    EventManager::OnCharacterDead.RemoveListener({this, &RoomCanvas::OnCharacterDead});
    EventManager::OnMatchLeft.RemoveListener({this, &RoomCanvas::OnMatchLeft});
    if (ToMainMenuButton) ToMainMenuButton->OnClick.RemoveListener(this, &RoomCanvas::LeaveRoom);
}

Room::Room* RoomCanvas::CurrentRoom() const { return roomManager ? roomManager->CurrentRoom() : nullptr; }

bool RoomCanvas::IsBattleRoyale() const {
    const Room::Room* room = CurrentRoom();
    return room && room->RoomMode == Room::RoomMode::BattleRoyale;
}

// ---- The leaderboard ----

void RoomCanvas::OnCharacterSpawned(Character::Character* character) {
    if (character && character->IsPlayer) player = Engine::Ref<Character::Character>(character);
    UpdateLeaderboard();
}

void RoomCanvas::OnScoreChanged(Engine::SceneObject*, int) { UpdateLeaderboard(); }

void RoomCanvas::UpdateLeaderboard() {
    if (!Leaderboard || !roomManager) return;
    // Highest score first; equal scores keep their order in the list (an insertion sort is
    // stable, and eight characters need nothing better). Reuses its storage.
    ranking.clear();
    for (const auto& ref : roomManager->Characters) {
        Character::Character* c = ref.Get();
        if (!c) continue;
        const int score = c->Score ? c->Score->CurrentScore() : 0;
        size_t at = ranking.size();
        ranking.push_back(c);
        while (at > 0) {
            Character::Character* before = ranking[at - 1];
            if ((before->Score ? before->Score->CurrentScore() : 0) >= score) break;
            ranking[at] = before;
            --at;
        }
        ranking[at] = c;
    }
    LeaderboardPlace* rows[] = {Leaderboard->FirstPlace.Get(), Leaderboard->SecondPlace.Get(), Leaderboard->ThirdPlace.Get()};
    for (size_t i = 0; i < 3; ++i) {
        if (!rows[i]) continue;
        if (i < ranking.size())
            SetCharacterPlace(*ranking[i], *rows[i], static_cast<int>(i) + 1);
        else
            ClearPlace(*rows[i]);
    }
    LeaderboardPlace* own = Leaderboard->PlayerPlace.Get();
    if (!own) return;
    int position = 0;
    for (size_t i = 0; i < ranking.size(); ++i)
        if (ranking[i]->IsPlayer) {
            position = static_cast<int>(i) + 1;
            break;
        }
    const bool show = position >= 4;
    if (own->Host().ActiveSelf() != show) own->Host().SetActive(show);
    if (show) SetCharacterPlace(*ranking[static_cast<size_t>(position - 1)], *own, position);
}

void RoomCanvas::SetCharacterPlace(Character::Character& character, LeaderboardPlace& row, int place) {
    if (row.Nickname) row.Nickname->SetText(character.PlayerInfo ? std::string_view(character.PlayerInfo->Name) : std::string_view());
    if (row.Score) SetNumber(*row.Score, character.Score ? character.Score->CurrentScore() : 0);
    if (row.Image && Leaderboard)
        row.Image->Color = character.IsPlayer ? Leaderboard->PlayerPlaceColor : Leaderboard->PlaceColor;
    if (row.Place) {
        char buffer[16] = "#";
        const auto end = std::to_chars(buffer + 1, buffer + sizeof buffer, place).ptr;
        row.Place->SetText(std::string_view(buffer, static_cast<size_t>(end - buffer)));
    }
}

void RoomCanvas::ClearPlace(LeaderboardPlace& row) {
    if (row.Nickname) row.Nickname->SetText("");
    if (row.Score) row.Score->SetText("");
}

// ---- Panels ----

void RoomCanvas::SetGameOverPanelStatus(bool state) { SetShown(GameOverPanel, state); }
void RoomCanvas::SetStatisticsPanelVisibility(bool state) { SetShown(StatisticsPanel, state); }

// The menu does not pause the match. Over the game-over or the statistics panel it has nothing
// to offer (both have their own way out), so it stays closed there.
void RoomCanvas::SetMenuPanelVisibility(bool state) {
    if (state && (matchLeft || Shown(GameOverPanel) || Shown(StatisticsPanel))) return;
    SetShown(MenuPanel, state);
}

void RoomCanvas::ShowGameOverPanel() {
    SetGameOverPanelStatus(true);
    currentTime = LeaveMatchTime;
    StopLeaveCountdown();
    countdownRunning = true;
    const Engine::RoutineHandle started = StartRoutine(LeaveMatchCountdown(LeaveMatchTime));
    if (countdownRunning) leaveMatchRoutine = started;  // not when it ended in its first step
}

void RoomCanvas::HideGameOverPanel() {
    StopLeaveCountdown();
    SetGameOverPanelStatus(false);
}

void RoomCanvas::StopLeaveCountdown() {
    if (leaveMatchRoutine) StopRoutine(leaveMatchRoutine);
    leaveMatchRoutine = {};
    countdownRunning = false;
}

void RoomCanvas::StopGameOverRoutine() {
    if (gameOverPanelRoutine) StopRoutine(gameOverPanelRoutine);
    gameOverPanelRoutine = {};
}

Engine::Routine RoomCanvas::LeaveMatchCountdown(float time) {
    while (true) {
        if (!(time > 0.0f)) {
            leaveMatchRoutine = {};
            countdownRunning = false;
            NormalLeaveMatch();
            co_return;
        }
        time -= GetRuntime().GetTime().DeltaTime();
        if (LeaveMatchTimer) SetNumber(*LeaveMatchTimer, CountdownSeconds(time));
        currentTime = LeaveMatchTime;
        co_await Engine::NextFrame();
    }
}

// ---- Death, continue, leaving ----

void RoomCanvas::OnCharacterDead(Character::Character* character, Interface::IDamageable*) {
    UpdateLeaderboard();
    if (!character || !character->IsPlayer || matchLeft) return;
    player = Engine::Ref<Character::Character>(character);
    continueGranted = false;
    NotePlayerDeath();
    StartGameOverRoutine();
}

// The place is taken once per death, at the first of the two moments that hear of it (the
// death, or a Battle Royale finish raised from inside that death).
void RoomCanvas::NotePlayerDeath() {
    if (!roomManager || !player) return;
    int othersAlive = 0;
    for (const auto& c : roomManager->Characters)
        if (c && c.Get() != player.Get() && !c->IsDead) ++othersAlive;
    playerPlace = 1 + othersAlive;
}

void RoomCanvas::StartGameOverRoutine() {
    if (gameOverPanelRoutine) return;
    gameOverPanelRoutine = StartRoutine(GameOverPanelAfter(GameOverPanelDelay));
}

Engine::Routine RoomCanvas::GameOverPanelAfter(float delay) {
    co_await Engine::WaitForSeconds(delay);
    gameOverPanelRoutine = {};
    SetMenuPanelVisibility(false);
    if (matchLeft) co_return;
    if (IsBattleRoyale())
        Leave("normal");  // no continue in this mode: the statistics follow the leave
    else
        ShowGameOverPanel();
}

void RoomCanvas::OnMatchFinished(Room::Room* room, Character::Character*) {
    if (!room || room->RoomMode != Room::RoomMode::BattleRoyale || matchLeft) return;
    if (player && player->IsDead) {
        // The death that finished the match: its place and its delayed statistics.
        if (!gameOverPanelRoutine) {
            NotePlayerDeath();
            StartGameOverRoutine();
        }
        return;
    }
    // The finish is raised from inside the last death, before every listener of that death has
    // counted it (the winner's kill among them): the match is left once it has been heard out.
    if (!winnerLeaving) {
        winnerLeaving = true;
        StartRoutine(LeaveAfterThisFrame());
    }
}

Engine::Routine RoomCanvas::LeaveAfterThisFrame() {
    co_await Engine::NextFrame();
    Leave("normal");
}

bool RoomCanvas::CanContinue() const {
    const Room::Room* room = CurrentRoom();
    return !matchLeft && player && player->IsDead && !continueGranted && !(room && room->IsMatchFinished);
}

void RoomCanvas::RespawnClicked() {
    if (!CanContinue()) return;
    Ads::AdsComponent* ads = Ads::AdsComponent::Instance();
    if ((ads && ads->IsShowing()) || (Panel && Panel->IsOpen())) return;
    const Ads::WeakAction reward(this, &RoomCanvas::Respawn);
    if (ads && ads->IsRewardedAdReady(Ads::AdPlacements::Respawn) &&
        ads->ShowingRewardedAd(Ads::AdPlacements::Respawn, reward)) {
        // Closed without the reward, the video leaves the panel up with the countdown stopped.
        StopLeaveCountdown();
        return;
    }
    if (!Panel) return;  // nothing to wait with: the countdown goes on
    StopLeaveCountdown();
    if (Panel->CloseAdButton) {
        // Never twice: a listener left from an earlier wait is removed first.
        Panel->CloseAdButton->OnClick.RemoveListener(this, &RoomCanvas::ContinueLeaveMatch);
        Panel->CloseAdButton->OnClick.AddListener(this, &RoomCanvas::ContinueLeaveMatch);
    }
    Panel->SetActive(true, reward);
}

void RoomCanvas::ContinueLeaveMatch() {
    if (Panel && Panel->CloseAdButton) Panel->CloseAdButton->OnClick.RemoveListener(this, &RoomCanvas::ContinueLeaveMatch);
    StopLeaveCountdown();  // a countdown still held never runs beside the new one
    if (matchLeft || !Shown(GameOverPanel)) return;
    countdownRunning = true;
    const Engine::RoutineHandle started = StartRoutine(LeaveMatchCountdown(currentTime));
    if (countdownRunning) leaveMatchRoutine = started;
}

void RoomCanvas::CloseWaitingPanel() {
    if (!Panel) return;
    if (Panel->CloseAdButton) Panel->CloseAdButton->OnClick.RemoveListener(this, &RoomCanvas::ContinueLeaveMatch);
    if (Panel->IsOpen()) Panel->SetActive(false, {});
}

void RoomCanvas::Respawn() {
    if (!CanContinue()) return;
    continueGranted = true;
    if (auto* deathmatch = dynamic_cast<Room::DeathmatchRoom*>(CurrentRoom())) deathmatch->IsContinueUsed = true;
    CloseWaitingPanel();
    StopGameOverRoutine();
    HideGameOverPanel();
    if (respawnManager) StartRoutine(respawnManager->Respawn(player.Get(), 0));
}

void RoomCanvas::NormalLeaveMatch() { Leave("normal"); }

// The player remembered from its spawn, dead or alive: a dead player's object is inactive and
// would escape a search of active objects.
void RoomCanvas::LeaveRoom() { Leave("leave"); }

void RoomCanvas::Leave(const char* leaveType) {
    if (matchLeft) return;
    matchLeft = true;
    StopLeaveCountdown();
    StopGameOverRoutine();
    CloseWaitingPanel();
    Room::Room* room = CurrentRoom();
    if (player) {
        player->LeaveType = leaveType;
        if (!player->IsDead) NotePlayerDeath();
        if (auto* analytics = Services::Analytics::AnalyticsManager::Instance(); analytics && room)
            analytics->SendPlayerBattleFinished(room, player.Get());
    }
    if (room) room->FinishMatch();
    EventManager::OnMatchLeft.Invoke(room);
}

void RoomCanvas::OnMatchLeft(Room::Room*) {
    if (!matchLeft && player && !player->IsDead) NotePlayerDeath();
    matchLeft = true;
    StopLeaveCountdown();
    StopGameOverRoutine();
    CloseWaitingPanel();
    SetShown(GameOverPanel, false);
    SetShown(MenuPanel, false);
    SetStatisticsPanelVisibility(true);
}

void RoomCanvas::ToMainMenu() {
    if (leavingToMenu) return;
    if (Room::Room* room = CurrentRoom()) room->FinishMatch();
    if (!sceneLoader) {
        Engine::Debug::LogWarning("Нет компонента SceneLoader: меню не загружено.");
        return;
    }
    leavingToMenu = true;
    sceneLoader->LoadScene(sceneLoader->GetSceneRepository().GetMenuScene());
}

// ---- Keys ----

void RoomCanvas::Update() { HandleKeys(); }

// Esc (or Start) opens the in-match menu, and Start closes it again. On a panel in front (the
// menu, the game-over panel, the statistics) Enter or A takes its default button and Esc or B its
// back button through the panel's NavigationScope; a key taken so never reaches the "Menu"
// action.
void RoomCanvas::HandleKeys() {
    const auto* input = GetRuntime().GetSystem<Engine::InputSystem>();
    if (!input || !input->HasAction("Menu") || !input->GetButtonDown("Menu")) return;
    SetMenuPanelVisibility(!Shown(MenuPanel));
}

THICKET_COMPONENT(RoomCanvas)

}  // namespace Development::UI
