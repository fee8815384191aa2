/*
 * Loads the player's nickname, coins and exp from the preference store, keeps them in fields and
 * saves changes. The setters follow one order: field, store, save, then the event if there is one,
 * so a listener finds the new value already saved. Exp gains go through SetPlayerExp, which also
 * moves the level goals. The level itself is not stored: BandOf derives it from the exp total.
 */
#include "Settings/PlayerProfile.h"

#include <climits>
#include <cstdint>

#include "Character/Character.h"
#include "Character/Score.h"
#include "Settings/Prefs.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Runtime.h"
#include "engine/core/Utf8.h"
#include "engine/platform/PreferenceStore.h"

namespace Development::Settings {

namespace {

struct Band {
    int level;
    int64_t lower, upper;
};

// Level L covers 50 L (L - 1) up to 50 L (L + 1). Computed in 64 bits so the huge totals near
// the top of the int range neither overflow nor loop for ever; totals below 0 (only the
// not-yet-loaded mark) count as level 1.
Band BandOf(int exp) {
    if (exp < 100) return {1, 0, 100};
    int64_t lower = 100, upper = 300, step = 300;
    int level = 2;
    // For 650 the band moves from 100-300 to 300-600 to 600-1000, giving level 4. The upper bound
    // is exclusive, so exactly 300 is already level 3.
    while (!(lower <= exp && exp < upper)) {
        lower = upper;
        upper += step;
        step += 100;
        ++level;
    }
    return {level, lower, upper};
}

// Needed for the top band: at 2147483647 exp its upper bound lies beyond int, so the next goal is
// reported as 2147483647.
int ToInt(int64_t v) { return v > INT_MAX ? INT_MAX : static_cast<int>(v); }

int SaturatedSum(int a, int b) {
    const int64_t sum = static_cast<int64_t>(a) + b;
    return sum > INT_MAX ? INT_MAX : sum < INT_MIN ? INT_MIN : static_cast<int>(sum);
}

}  // namespace

int PlayerProfile::GetLevelByExp(int exp) { return BandOf(exp).level; }
int PlayerProfile::GetPrevGoal(int exp) { return ToInt(BandOf(exp).lower); }
int PlayerProfile::GetNextGoal(int exp) { return ToInt(BandOf(exp).upper); }

void PlayerProfile::Awake() {
    Engine::PreferenceStore& store = Prefs(GetRuntime());
    // The stored total is read as 0 or more, so it cannot equal -1. SetPlayerExp below therefore
    // runs in full and makes prevExp equal to the loaded total: a stored 250 gives prevExp 250 and
    // goals 100 and 300.
    playerExp = -1;
    playerNickname = store.GetString(PlayerNicknameKey, DefaultNickname);
    // Balances and exp below 0 cannot be earned or spent into: such a store reads as the defaults.
    SetPlayerExp(ReadStoredInt(store, PlayerExpKey, 0, 0));
    softCoins = ReadStoredInt(store, PlayerSoftCoinsKey, DefaultSoftCoins, 0);
    hardCoins = ReadStoredInt(store, PlayerHardCoinsKey, DefaultHardCoins, 0);
    GetRuntime().DontDestroyOnLoad(Host());
}

// Assigns the fields directly, since the setters would save and raise events. The goals must be
// recomputed by hand here; prevExp and the nickname stay as they were.
void PlayerProfile::ReloadStoredValues() {
    Engine::PreferenceStore& store = Prefs(GetRuntime());
    playerExp = ReadStoredInt(store, PlayerExpKey, 0, 0);
    CalculatePlayerGoal(playerExp);
    softCoins = ReadStoredInt(store, PlayerSoftCoinsKey, DefaultSoftCoins, 0);
    hardCoins = ReadStoredInt(store, PlayerHardCoinsKey, DefaultHardCoins, 0);
}

void PlayerProfile::SetPlayerNickname(const std::string& newNickname) {
    playerNickname = Engine::Utf8::Length(newNickname) > MaxNicknameLength
                         ? Engine::Utf8::Truncate(newNickname, MaxNicknameLength)
                         : newNickname;
    Engine::PreferenceStore& store = Prefs(GetRuntime());
    store.SetString(PlayerNicknameKey, playerNickname);
    store.Save();
}

void PlayerProfile::SetPlayerExp(int exp) {
    // An unchanged total is not saved or announced, and prevExp keeps the total before the last
    // real change.
    if (exp == playerExp) return;
    if (exp < 0) exp = 0;
    prevExp = playerExp == -1 ? exp : playerExp;
    playerExp = exp;
    CalculatePlayerGoal(exp);
    Engine::PreferenceStore& store = Prefs(GetRuntime());
    store.SetInt(PlayerExpKey, playerExp);
    store.Save();
    // Raised last, so listeners can already read the new goals and prevExp.
    ExpChanged.Invoke(playerExp);
}

void PlayerProfile::IncreaseExp(int exp) { SetPlayerExp(SaturatedSum(playerExp, exp)); }

// Walks the whole list before changing anything, so a second player character throws with the exp
// untouched. The division drops the remainder: a score of 87 adds 8. Without a player or its Score
// nothing happens.
void PlayerProfile::IncreaseExp() {
    Character::Character* player = nullptr;
    for (auto* c : GetRuntime().FindObjectsOfType<Character::Character>(true)) {
        if (!c->IsPlayer) continue;
        if (player) throw Engine::InvalidOperationException("more than one player character");
        player = c;
    }
    if (player && player->Score) SetPlayerExp(SaturatedSum(playerExp, player->Score->CurrentScore() / 10));
}

int PlayerProfile::GetPlayerExp() { return ReadStoredInt(Prefs(GetRuntime()), PlayerExpKey, 0, 0); }

void PlayerProfile::CalculatePlayerGoal(int exp) {
    PastGoal = GetPrevGoal(exp);
    CurrentGoal = GetNextGoal(exp);
}

// Saves and announces even an unchanged balance. The value is stored as given, so callers keep it
// at 0 or more.
void PlayerProfile::SetSoftCoins(int newValue) {
    softCoins = newValue;
    Engine::PreferenceStore& store = Prefs(GetRuntime());
    store.SetInt(PlayerSoftCoinsKey, newValue);
    store.Save();
    SoftBalanceChanged.Invoke(CoinType::Soft, newValue);
}

void PlayerProfile::SetHardCoins(int newValue) {
    hardCoins = newValue;
    Engine::PreferenceStore& store = Prefs(GetRuntime());
    store.SetInt(PlayerHardCoinsKey, newValue);
    store.Save();
    HardBalanceChanged.Invoke(CoinType::Hard, newValue);
}

void PlayerProfile::IncreaseCoins(CoinType type, int count) {
    if (type != CoinType::Soft && type != CoinType::Hard) return;
    const int balance = type == CoinType::Soft ? softCoins : hardCoins;
    // Summed in 64 bits so that overflow can be seen: 2147483000 plus 1000 becomes 2147483647.
    // Spending takes the other branch, where 500 and -300 give 200. Whether the balance covers the
    // price is for the caller to check.
    const int64_t sum = static_cast<int64_t>(balance) + count;
    int result;
    if (count >= 1 && sum > INT_MAX)
        result = INT_MAX;
    else
        result = static_cast<int>(static_cast<uint32_t>(sum));  // 32-bit wrap, as the store's ints
    if (type == CoinType::Soft)
        SetSoftCoins(result);
    else
        SetHardCoins(result);
}

THICKET_COMPONENT(PlayerProfile)

}  // namespace Development::Settings
