#pragma once
#include <string>
#include <string_view>

#include "engine/core/SceneObject.h"
#include "engine/services/IAnalyticsSdk.h"

namespace Development::Character {
class Character;
}
namespace Development::Interface {
class IDamageable;
}
namespace Development::Managers {
class GameManager;
}
namespace Development::Room {
class Room;
class RoomManager;
}  // namespace Development::Room
namespace Development::Settings {
class PlayerProfile;
enum class CoinType : int;
}  // namespace Development::Settings

namespace Development::Services::Analytics {

// Turns game moments into analytics events (a name and text parameters) for the analytics SDK,
// which buffers them, writes them to the events file of the data folder and, when an endpoint
// is configured, uploads them. Every event carries the player's account level; none carries a
// nickname or any other text the player typed.
//
// One for the whole run, on a surviving object of the menu scene: a copy in a menu built again
// stands down before it subscribes, so events are never doubled. Instance() is a weak handle;
// every caller checks it:
//
//   if (auto* analytics = AnalyticsManager::Instance()) analytics->Event_SoftCurrency("buy", id, -300);
//
// Battles: the start is reported on OnMatchStarted. The finish is reported once per match: by
// the match screens (SendPlayerBattleFinished, after setting the player's LeaveType), and
// otherwise, as a safety net, when a Battle Royale finishes or a match is left (OnMatchLeft),
// whichever comes first.
class AnalyticsManager : public Engine::Component {
public:
    // Item ids of currency movements (category "reward", "ads" or "buy").
    static constexpr const char* ItemBattleFinish = "battle_finish";
    static constexpr const char* ItemAdsSoftCoins = "ads/main_menu_soft";
    static constexpr const char* ItemAdsHardCoins = "ads/main_menu_hard";
    static constexpr const char* ItemDoubledReward = "reward/x2";
    static constexpr const char* ItemRespawn = "buy/respawn";

    static AnalyticsManager* Instance() { return instance.Get(); }

    // The listener of OnMatchStarted.
    void SendPlayerBattleStart(Room::Room* room);
    // Once per match: a second call for the same room is ignored. A character without its
    // score, player info or weapon is logged and skipped.
    void SendPlayerBattleFinished(Room::Room* room, Character::Character* character);
    // The perk manager, when the player's character takes a perk (its Name).
    void SendSkillUpgrade(std::string_view perkName, Room::Room* room, Character::Character* character);

    void Event_SoftCurrency(const std::string& category, const std::string& itemId, int value);
    void Event_HardCurrency(const std::string& category, const std::string& itemId, int value);
    // The movements the senders report through these: coins paid for a menu advertisement
    // ("ads", "ads/main_menu_soft" or "ads/main_menu_hard"), the extra coins of a doubled match
    // reward ("reward", "reward/x2") and hard coins spent on a continue ("buy", "buy/respawn",
    // negative).
    void ReportCoinsForAds(Settings::CoinType type, int amount);
    void ReportDoubledReward(int extraSoftCoins);
    void ReportRespawnBought(int hardCoinsSpent);

    void Event_VideoAdsAvailable(const std::string& adType, const std::string& placement, const std::string& result,
                                 bool connection);
    void Event_VideoAdsStarted(const std::string& adType, const std::string& placement, const std::string& result,
                               bool connection);
    void Event_VideoAdsWatch(const std::string& adType, const std::string& placement, const std::string& result,
                             bool connection);

    // "Increase damage" -> "increase_damage".
    static std::string SkillName(std::string_view perkName);
    // 1 + the characters other than `player` of the room's list alive now, or, once the player
    // has died in this match, alive when it died.
    int Place(const Character::Character* player);

    void Awake() override;
    void OnDestroy() override;

private:
    int AccountLevel();
    Settings::PlayerProfile* Profile();
    Managers::GameManager* Game();
    void Report(std::string_view name, bool sendNow);
    void Add(const char* key, std::string value);
    void Currency(const char* eventName, const std::string& category, const std::string& itemId, int value);
    void VideoAds(const char* eventName, const std::string& adType, const std::string& placement,
                  const std::string& result, std::string connection);
    int OthersAlive(const Character::Character* player);
    Character::Character* FindPlayer();
    Room::RoomManager* Rooms();

    void OnMatchStarted(Room::Room* room);
    void OnMatchFinished(Room::Room* room, Character::Character* winner);
    void OnMatchLeft(Room::Room* room);
    void OnCharacterDead(Character::Character* character, Interface::IDamageable* source);

    Engine::AnalyticsParameters eventParams;  // filled, reported, cleared: one event at a time
    Engine::Ref<Settings::PlayerProfile> playerProfile;
    Engine::Ref<Managers::GameManager> gameManager;
    Engine::Ref<Room::RoomManager> roomManager;  // of the match being played
    Engine::Ref<Room::Room> finishedRoom;  // the match whose finish has been reported
    int othersAliveAtPlayerDeath = -1;     // -1 while the player has not died in this match
    bool registered = false;
    static inline Engine::Ref<AnalyticsManager> instance;
};

}  // namespace Development::Services::Analytics
