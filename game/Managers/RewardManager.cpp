#include "Managers/RewardManager.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <string>

#include "Character/Character.h"
#include "Character/PlayerInfo.h"
#include "Character/Score.h"
#include "Events/EventManager.h"
#include "Room/Room.h"
#include "Services/Analytics/AnalyticsManager.h"
#include "Settings/PlayerProfile.h"
#include "Settings/Prefs.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/platform/PreferenceStore.h"

namespace Development::Managers {

namespace {

// level / 10 in single precision, a half going to the even neighbour (5 -> 0, 15 -> 2, 25 -> 2).
int64_t LevelFactor(int level) { return static_cast<int64_t>(std::nearbyint(static_cast<float>(level) / 10.0f)); }

int Saturate(int64_t value) {
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace

int RewardManager::CountCoinsReward(int kills, int level, int time) {
    return Saturate((50 * LevelFactor(level) + 50) * kills + static_cast<int64_t>(time) + 30);
}

int RewardManager::CountExpReward(int kills, int level) {
    return Saturate((10 * LevelFactor(level) + 10) * kills + 30);
}

int RewardManager::RewardSeconds(float lifetime) {
    const float rounded = std::nearbyint(lifetime);
    if (std::isnan(rounded)) return 0;
    if (rounded >= 2147483648.0f) return INT_MAX;
    if (rounded <= -2147483648.0f) return INT_MIN;
    return static_cast<int>(rounded);
}

void RewardManager::Awake() {
    if (instance && instance.Get() != this) {
        GetRuntime().Destroy(Host());
        return;
    }
    instance = this;
    registered = true;
    playerProfile = Engine::Ref<Settings::PlayerProfile>(GetRuntime().FindObjectOfType<Settings::PlayerProfile>());
    // On creation, ahead of the screens that subscribe at their first frame and show the
    // exp just earned: the payment is made before they look.
    Events::EventManager::OnMatchLeft.AddListener({this, &RewardManager::OnMatchLeft});
}

void RewardManager::OnDestroy() {
    if (!registered) return;
    Events::EventManager::OnMatchLeft.RemoveListener({this, &RewardManager::OnMatchLeft});
}

Settings::PlayerProfile* RewardManager::Profile() {
    if (!playerProfile)
        playerProfile = Engine::Ref<Settings::PlayerProfile>(GetRuntime().FindObjectOfType<Settings::PlayerProfile>());
    return playerProfile.Get();
}

// The one player character of a loaded scene, active or not (templates belong to no scene).
void RewardManager::OnMatchLeft(Room::Room*) {
    Character::Character* player = nullptr;
    for (Character::Character* c : GetRuntime().FindObjectsOfType<Character::Character>(true)) {
        const Engine::Scene* scene = c->Host().GetScene();
        if (!scene || scene->Name().empty() || !c->IsPlayer) continue;
        if (player) throw Engine::InvalidOperationException("more than one player character to reward");
        player = c;
    }
    if (player) RewardCharacter(*player);
}

void RewardManager::RewardCharacter(Character::Character& character) {
    Settings::PlayerProfile* profile = Profile();
    if (!profile) {
        Engine::Debug::LogWarning("Нет компонента PlayerProfile: награда не выплачена.");
        return;
    }
    const Room::Room* room = GetRuntime().FindObjectOfType<Room::Room>(true);
    const int kills = character.PlayerInfo ? character.PlayerInfo->Kills : 0;
    const int level = character.Score ? character.Score->CurrentLvl() : 1;
    const int time = RewardSeconds(room ? room->LifetimeOf(&character) : 0.0f);
    const int coins = CountCoinsReward(kills, level, time);
    const int exp = CountExpReward(kills, level);
    // Coins and exp are one payment: saved in one transaction, or not at all.
    lastRewardSaved = false;
    try {
        Engine::PreferenceStore::Batch payment(Settings::Prefs(GetRuntime()));
        profile->IncreaseCoins(Settings::CoinType::Soft, coins);
        // Reported once the coins are in and before the exp moves, as the reward screens expect.
        if (auto* analytics = Services::Analytics::AnalyticsManager::Instance())
            analytics->Event_SoftCurrency("reward", Services::Analytics::AnalyticsManager::ItemBattleFinish, coins);
        profile->IncreaseExp(exp);
        lastRewardSaved = payment.Commit();
    } catch (...) {
        // The batch has put the stored values back; the profile shows them again.
        profile->ReloadStoredValues();
        throw;
    }
    if (!lastRewardSaved)
        Engine::Debug::LogError("the reward of " + std::to_string(coins) + " coins and " + std::to_string(exp) +
                                " exp could not be saved");
    Engine::Debug::Log("<color=green>EXP:" + std::to_string(exp) + "; Coins:" + std::to_string(coins) + "</color>");
}

THICKET_COMPONENT(RewardManager)

}  // namespace Development::Managers
