#pragma once
#include <string>
#include <vector>

#include "Events/Event.h"
#include "Settings/CoinType.h"
#include "engine/core/SceneObject.h"

namespace Development::Settings {

using BalanceChanged = Events::Event<CoinType, int>;
using Changed = Events::Event<int>;

// The player's persistent identity and wallet: nickname, soft and hard coins, and the exp total
// the player level comes from. Every change is written through to the preference store and saved.
class PlayerProfile : public Engine::Component {
public:
    BalanceChanged SoftBalanceChanged;
    BalanceChanged HardBalanceChanged;
    Changed ExpChanged;

    static constexpr int MaxNicknameLength = 12;
    static constexpr const char* PlayerNicknameKey = "PlayerNickname";
    static constexpr const char* PlayerExpKey = "Exp";
    static constexpr const char* PlayerSoftCoinsKey = "SoftCoins";
    static constexpr const char* PlayerHardCoinsKey = "HardCoins";
    static constexpr const char* DefaultNickname = "Player";
    static constexpr int DefaultSoftCoins = 500;
    static constexpr int DefaultHardCoins = 10;

    std::vector<int> LevelGoals;  // shown by the level panel; the profile never reads it
    int PastGoal = 0;             // exp at which the current player level began
    int CurrentGoal = 100;        // exp at which the next level begins

    const std::string& PlayerNickname() const { return playerNickname; }
    int SoftCoins() const { return softCoins; }
    int HardCoins() const { return hardCoins; }
    int PlayerExp() const { return playerExp; }

    // Keeps the first 12 characters.
    void SetPlayerNickname(const std::string& newNickname);
    static int GetLevelByExp(int exp);
    static int GetPrevGoal(int exp);
    static int GetNextGoal(int exp);
    void SetPlayerExp(int exp);
    // Growth saturates at 2147483647 instead of wrapping to a negative total.
    void IncreaseExp(int exp);
    // Adds a tenth of the player character's in-match score.
    void IncreaseExp();
    // The stored total, read from the store.
    int GetPlayerExp();
    int GetPrevExp() const { return prevExp; }
    void SetPrevExp(int exp) { prevExp = exp; }
    int GetPlayerLevel() { return GetLevelByExp(GetPlayerExp()); }
    void SetSoftCoins(int newValue);
    void SetHardCoins(int newValue);
    // Adds `count` (negative to spend); growth saturates at 2147483647.
    void IncreaseCoins(CoinType type, int count);

    // Reads coins and exp again from the store, without announcing them (after a payment was
    // interrupted and the store put its values back).
    void ReloadStoredValues();

    void VisitFields(Engine::FieldVisitor& v) override { v("LevelGoals", LevelGoals); }
    void Awake() override;

private:
    void CalculatePlayerGoal(int exp);

    std::string playerNickname;
    int softCoins = 0;
    int hardCoins = 0;
    int playerExp = -1;  // -1 until the stored total is loaded
    int prevExp = 0;
};

}  // namespace Development::Settings
