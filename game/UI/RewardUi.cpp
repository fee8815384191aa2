/*
 * Works out what the match gave the player and plays it as a climbing count on two texts and a
 * level bar. Enabling the component looks up the player if none is held and runs UpdateReward,
 * which fills coinsReward and expReward and hands them to StartCountUp; the CountUp routine then
 * does the drawing. MultiplyExpAndCoins reuses those two fields, so it has to come after
 * UpdateReward. The counting flag and the countUp handle describe the same routine and are cleared
 * together.
 */
#include "UI/RewardUi.h"

#include <charconv>
#include <climits>
#include <cstdint>

#include "Character/Character.h"
#include "Character/PlayerInfo.h"
#include "Character/Score.h"
#include "Managers/RewardManager.h"
#include "Managers/SoundManager.h"
#include "Room/Room.h"
#include "Room/RoomManager.h"
#include "Services/Analytics/AnalyticsManager.h"
#include "Settings/PlayerProfile.h"
#include "UI/LevelPanelUi.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace Development::UI {

void RewardUi::VisitFields(Engine::FieldVisitor& v) {
    v("SoftCoinText", SoftCoinText);
    v("LevelText", LevelText);
    v("RewardMultiplier", RewardMultiplier);
    v("LevelPanel", LevelPanel);
}

namespace {

// Sums and products are made in 64 bits and clamped here, so a doubled 1500000000 shows as
// 2147483647 instead of overflowing int.
int Saturate(int64_t v) { return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v); }

void SetPlus(Engine::Text* text, int value) {
    if (!text) return;
    char buffer[16] = "+";
    const auto end = std::to_chars(buffer + 1, buffer + sizeof buffer, value).ptr;
    text->SetText(std::string_view(buffer, static_cast<size_t>(end - buffer)));
}

}  // namespace

// 250 gives 2 and 99 gives 1; without the floor of 1, a figure under 100 would give 0 and its
// counter would not move.
int RewardUi::StepOf(int figure) { return figure > -100 && figure < 100 ? 1 : figure / 100; }

void RewardUi::Awake() {
    roomManager = Engine::Ref<Room::RoomManager>(GetRuntime().FindObjectOfType<Room::RoomManager>());
}

Settings::PlayerProfile* RewardUi::Profile() {
    if (!playerProfile)
        playerProfile = Engine::Ref<Settings::PlayerProfile>(GetRuntime().FindObjectOfType<Settings::PlayerProfile>());
    return playerProfile.Get();
}

void RewardUi::OnEnable() {
    if (!player)
        for (Character::Character* c : GetRuntime().FindObjectsOfType<Character::Character>(true))
            if (c->IsPlayer && !c->Host().IsTemplate()) {
                player = Engine::Ref<Character::Character>(c);
                break;
            }
    if (player) UpdateReward(*player);
}

// The routine stops with the panel; what it showed goes back to the stored total, which was
// final all along.
void RewardUi::OnDisable() {
    if (counting)
        if (auto* sound = Managers::SoundManager::Instance()) sound->StopProgressBarSound();
    countUp = {};
    counting = false;
    if (LevelPanel) LevelPanel->ClearDisplayedExp();
}

void RewardUi::UpdateReward(Character::Character& character) {
    const Room::Room* room = roomManager ? roomManager->CurrentRoom() : nullptr;
    const int kills = character.PlayerInfo ? character.PlayerInfo->Kills : 0;
    const int level = character.Score ? character.Score->CurrentLvl() : 1;
    const int seconds = Managers::RewardManager::RewardSeconds(room ? room->LifetimeOf(&character) : 0.0f);
    // The count by which the reward was paid as the match was left.
    coinsReward = Managers::RewardManager::CountCoinsReward(kills, level, seconds);
    Settings::PlayerProfile* profile = Profile();
    // Experience is not recomputed like the coins but read as the difference the profile already
    // holds: a total of 1120 over a previous 1000 gives 120.
    expReward = profile ? Saturate(static_cast<int64_t>(profile->GetPlayerExp()) - profile->GetPrevExp()) : 0;
    StartCountUp(coinsReward, expReward);
}

void RewardUi::MultiplyExpAndCoins() {
    if (multiplied) return;
    multiplied = true;
    // A count-up still running ends where it was going before the extra pay.
    StopCountUp();
    ShowFigures(coinsReward, expReward);
    if (Settings::PlayerProfile* profile = Profile()) {
        // Paid before StartCountUp, because CountUp reads the stored total as its goal. With a
        // total of 1000, a reward of 120 and a multiplier of 2, the goal becomes 1120 and the bar
        // starts at 1120 - 240 = 880, where it stood before the match.
        profile->IncreaseExp(expReward);
        profile->IncreaseCoins(Settings::CoinType::Soft, coinsReward);
        if (auto* analytics = Services::Analytics::AnalyticsManager::Instance()) analytics->ReportDoubledReward(coinsReward);
    }
    StartCountUp(Saturate(static_cast<int64_t>(RewardMultiplier) * coinsReward),
                 Saturate(static_cast<int64_t>(RewardMultiplier) * expReward));
}

void RewardUi::StartCountUp(int coins, int exp) {
    StopCountUp();
    if (!IsActiveAndEnabled()) {
        ShowFigures(coins, exp);
        return;
    }
    // Raised before the start, since the first step runs inside StartRoutine and may already
    // finish and lower the flag.
    counting = true;
    const Engine::RoutineHandle started = StartRoutine(CountUp(coins, exp));
    if (counting) countUp = started;  // not when it ended in its first step
}

void RewardUi::StopCountUp() {
    if (counting)
        if (auto* sound = Managers::SoundManager::Instance()) sound->StopProgressBarSound();
    if (countUp) StopRoutine(countUp);
    countUp = {};
    counting = false;
    if (LevelPanel) LevelPanel->ClearDisplayedExp();
}

void RewardUi::ShowFigures(int coins, int exp) {
    SetPlus(SoftCoinText.Get(), coins);
    SetPlus(LevelText.Get(), exp);
}

// Both counters climb together; the count ends as soon as either reaches its figure (or the bar
// reaches the total), and then both show their final figures.
Engine::Routine RewardUi::CountUp(int coins, int exp) {
    Settings::PlayerProfile* profile = Profile();
    playerExp = profile ? profile->GetPlayerExp() : 0;
    int shownCoins = 0, shownExp = 0;
    int bar = Saturate(static_cast<int64_t>(playerExp) - exp);
    const int coinStep = StepOf(coins), expStep = StepOf(exp);
    if (LevelPanel) LevelPanel->SetDisplayedExp(bar);
    if (auto* sound = Managers::SoundManager::Instance()) sound->PlayProgressBarSound();
    // With 250 coins and 120 experience the steps are 2 and 1, so after 120 passes the experience
    // has arrived while the coins read 240, and the closing ShowFigures lifts them to 250. A zero
    // figure skips the loop and the result shows at once.
    while (shownCoins != coins && shownExp != exp && bar < playerExp) {
        shownCoins = shownCoins < coins ? Saturate(static_cast<int64_t>(shownCoins) + coinStep) : coins;
        // The loop tests for equality, so an overshoot must be cut back: 350 climbs by 3 to 348,
        // then 351 becomes 350.
        if (shownCoins > coins) shownCoins = coins;
        shownExp = shownExp < exp ? Saturate(static_cast<int64_t>(shownExp) + expStep) : exp;
        if (shownExp > exp) shownExp = exp;
        bar = Saturate(static_cast<int64_t>(bar) + expStep);
        if (LevelPanel) LevelPanel->SetDisplayedExp(bar < playerExp ? bar : playerExp);
        ShowFigures(shownCoins, shownExp);
        co_await Engine::WaitForSeconds(StepSeconds);
    }
    // The routine drops its own handle before it ends, so a later StopCountUp does not try to stop
    // one that is over.
    countUp = {};
    counting = false;
    if (auto* sound = Managers::SoundManager::Instance()) sound->StopProgressBarSound();
    if (LevelPanel) LevelPanel->ClearDisplayedExp();
    ShowFigures(coins, exp);
}

THICKET_COMPONENT(RewardUi)

}  // namespace Development::UI
