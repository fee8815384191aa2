/*
 * Fills the statistics panel each time it is enabled and handles its two buttons. Enabling finds
 * the player once, clears the old rows and builds new ones from the room, the canvas and the
 * character. The restart button loads a scene through the scene loader. The doubling button leads
 * to Reward, either through a video started at once or through the loading panel, and x2Granted,
 * shared by both paths, stops a second grant.
 */
#include "UI/StatisticsUi.h"

#include <cstdio>

#include "Ads/AdPlacements.h"
#include "Ads/AdsComponent.h"
#include "Character/Character.h"
#include "Character/PlayerInfo.h"
#include "Character/Score.h"
#include "Managers/ISceneRepository.h"
#include "Managers/RewardManager.h"
#include "Managers/SceneLoader.h"
#include "Room/Room.h"
#include "Room/RoomManager.h"
#include "UI/AdLoadingPanel.h"
#include "UI/RewardUi.h"
#include "UI/RoomCanvas.h"
#include "UI/StatisticsValue.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"

namespace Development::UI {

void StatisticsUi::VisitFields(Engine::FieldVisitor& v) {
    v("RestartButton", RestartButton);
    v("Statistics", Statistics);
    v("StatisticsValuePrefab", StatisticsValuePrefab);
    v("AdLoadingPanel", AdLoadingPanel);
    v("GetX2Button", GetX2Button);
}

std::string StatisticsUi::FormatTime(float seconds) {
    // The rounding is RewardManager's own. A result below zero shows as 0:00, and 125 gives
    // "2:05".
    const int whole = Managers::RewardManager::RewardSeconds(seconds);
    const int total = whole > 0 ? whole : 0;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%d:%02d", total / 60, total % 60);
    return buffer;
}

void StatisticsUi::Awake() {
    Engine::Runtime& runtime = GetRuntime();
    roomManager = Engine::Ref<Room::RoomManager>(runtime.FindObjectOfType<Room::RoomManager>());
    // The search passes true so that an inactive canvas is found as well.
    roomCanvas = Engine::Ref<RoomCanvas>(runtime.FindObjectOfType<RoomCanvas>(true));
    Managers::SceneLoader* loader = Managers::SceneLoader::Instance();
    sceneLoader = Engine::Ref<Managers::SceneLoader>(loader ? loader : runtime.FindObjectOfType<Managers::SceneLoader>());
}

void StatisticsUi::Start() {
    if (RestartButton) RestartButton->OnClick.AddListener(this, &StatisticsUi::Restart);
    if (GetX2Button) GetX2Button->OnClick.AddListener(this, &StatisticsUi::ShowRewardedAd);
}

void StatisticsUi::OnDestroy() {
    // Takes off exactly the listeners Start added, so a button that outlives this component no
    // longer calls into it.
    if (RestartButton) RestartButton->OnClick.RemoveListener(this, &StatisticsUi::Restart);
    if (GetX2Button) GetX2Button->OnClick.RemoveListener(this, &StatisticsUi::ShowRewardedAd);
}

// The characters are spawned after this panel is created: the player is looked up when shown.
void StatisticsUi::OnEnable() {
    if (!player)
        for (Character::Character* c : GetRuntime().FindObjectsOfType<Character::Character>(true))
            if (c->IsPlayer && !c->Host().IsTemplate()) {
                player = Engine::Ref<Character::Character>(c);
                break;
            }
    if (player) UpdateStatistic(*player);
}

void StatisticsUi::UpdateStatistic(Character::Character& character) {
    ClearStatistics();
    AddStatistics(character);
}

void StatisticsUi::ClearStatistics() {
    if (!Statistics) return;
    // Rows destroyed earlier in the same frame may still be children, so a second clear skips
    // them. Counting down keeps the remaining indices valid if a child leaves the list.
    for (size_t i = Statistics->ChildCount(); i-- > 0;) {
        Engine::SceneObject* row = Statistics->Child(i);
        if (!row || row->IsDestroyed()) continue;
        row->SetActive(false);  // out of the layout at once; gone at the end of the frame
        GetRuntime().Destroy(*row);
    }
}

void StatisticsUi::AddRow(const char* label, const std::string& value) {
    if (!Statistics || !StatisticsValuePrefab) return;
    Engine::SceneObject& row = GetRuntime().Instantiate(StatisticsValuePrefab->Host(), Statistics.Get());
    auto* values = row.GetComponent<StatisticsValue>();
    if (!values) return;
    if (values->Label) values->Label->SetText(label);
    if (values->Value) values->Value->SetText(value);
}

void StatisticsUi::AddStatistics(Character::Character& character) {
    // Without a room the place row is left out and the time reads 0:00; missing player info gives
    // 0 kills and a missing score level 1.
    const Room::Room* room = roomManager ? roomManager->CurrentRoom() : nullptr;
    if (room && room->RoomMode == Room::RoomMode::BattleRoyale) {
        // Taken when the player died (or left alive): a runner-up never reads 1.
        const int place = roomCanvas && roomCanvas->PlayerPlace() > 0 ? roomCanvas->PlayerPlace() : 1;
        AddRow("Place", std::to_string(place));
    }
    AddRow("Time", FormatTime(room ? room->LifetimeOf(&character) : 0.0f));
    AddRow("Kills", std::to_string(character.PlayerInfo ? character.PlayerInfo->Kills : 0));
    AddRow("Level", std::to_string(character.Score ? character.Score->CurrentLvl() : 1));
}

void StatisticsUi::Restart() {
    // The flag is not cleared again here, so repeated presses load the scene once. It is set only
    // after the loader check, so a press without a loader does not use it up.
    if (restarting || !sceneLoader) return;
    restarting = true;
    sceneLoader->LoadScene(sceneLoader->GetSceneRepository().GetScene());
}

void StatisticsUi::ShowRewardedAd() {
    if (x2Granted) return;
    Ads::AdsComponent* ads = Ads::AdsComponent::Instance();
    if ((ads && ads->IsShowing()) || (AdLoadingPanel && AdLoadingPanel->IsOpen())) return;
    const Ads::WeakAction reward(this, &StatisticsUi::Reward);
    // Both steps must succeed: a video that is ready but fails to start falls through to the
    // loading panel, which receives the same reward action.
    if (ads && ads->IsRewardedAdReady(Ads::AdPlacements::DoubleReward) &&
        ads->ShowingRewardedAd(Ads::AdPlacements::DoubleReward, reward))
        return;
    if (AdLoadingPanel) AdLoadingPanel->SetActive(true, reward);
}

void StatisticsUi::Reward() {
    if (x2Granted) return;
    // Set before anything else, so a repeated callback, or one arriving from the other path, stops
    // at the check above.
    x2Granted = true;
    if (AdLoadingPanel && AdLoadingPanel->IsOpen()) AdLoadingPanel->SetActive(false, {});
    if (GetX2Button) {
        GetX2Button->SetInteractable(false);
        // The spent offer fades: each graphic on the button's direct children loses 0.75 of
        // its alpha (never below 0).
        Engine::SceneObject& button = GetX2Button->Host();
        for (size_t i = 0; i < button.ChildCount(); ++i)
            for (Engine::Graphic* graphic : button.Child(i)->GetComponents<Engine::Graphic>()) {
                // An alpha of 1.0 becomes 0.25, while 0.5 would reach -0.25 and is raised to 0.
                graphic->Color.a -= 0.75f;
                if (graphic->Color.a < 0.0f) graphic->Color.a = 0.0f;
            }
    }
    if (auto* reward = GetComponent<RewardUi>()) reward->MultiplyExpAndCoins();
}

THICKET_COMPONENT(StatisticsUi)

}  // namespace Development::UI
