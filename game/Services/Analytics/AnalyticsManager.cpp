/*
 * Turns match, perk, currency and advertisement happenings into analytics events. One instance
 * survives scene loads, subscribes to the match events in Awake and looks up the profile, game and
 * room managers again when its weak references are empty. Each event is built by calling Add for
 * every parameter and then Report, which passes on the shared parameter buffer and empties it, so
 * two events must not be built at the same time. State kept per match, such as the player's place
 * at death and the room already reported, is reset when a match starts.
 */
#include "Services/Analytics/AnalyticsManager.h"

#include <string>

#include "Character/Character.h"
#include "Character/PlayerInfo.h"
#include "Character/ShootController.h"
#include "Character/Score.h"
#include "Character/ICharacterRepository.h"
#include "Events/EventManager.h"
#include "Managers/GameManager.h"
#include "Managers/RewardManager.h"
#include "Room/DeathmatchRoom.h"
#include "Room/Room.h"
#include "Room/RoomManager.h"
#include "Settings/CoinType.h"
#include "Settings/PlayerProfile.h"
#include "Weapons/IWeaponRepository.h"
#include "Weapons/Weapon.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/services/PlatformServices.h"

namespace Development::Services::Analytics {

namespace {

using Events::EventManager;

const char* ModeName(Room::RoomMode mode) {
    switch (mode) {
        case Room::RoomMode::Deathmatch: return "Deathmatch";
        case Room::RoomMode::BattleRoyale: return "BattleRoyale";
        case Room::RoomMode::Any: break;
    }
    // Reached for Any and for a value outside the enum, so the result is never null.
    return "Any";
}

std::string SelectedWeaponName(Managers::GameManager* game) {
    // This is the weapon selected in the catalogue, not the one a character holds; without a
    // selection or a game manager the name is empty.
    const Weapons::Weapon* weapon = game ? game->WeaponRepository().GetSelectedWeapon() : nullptr;
    return weapon ? weapon->Name : std::string();
}

std::string SelectedCharacterName(Managers::GameManager* game) {
    const Character::Character* character = game ? game->CharacterRepository().GetSelectedCharacter() : nullptr;
    return character ? character->Name : std::string();
}

}  // namespace

void AnalyticsManager::Awake() {
    if (instance && instance.Get() != this) {
        // The menu is built again after every match: the first manager keeps reporting.
        GetRuntime().Destroy(Host());
        // Leaves before `registered` is set, so this copy's OnDestroy removes no listeners.
        return;
    }
    instance = this;
    registered = true;
    // Keeps the object through scene changes, so the match events still reach it after the menu is
    // gone.
    GetRuntime().DontDestroyOnLoad(Host());
    playerProfile = Engine::Ref<Settings::PlayerProfile>(GetRuntime().FindObjectOfType<Settings::PlayerProfile>(true));
    gameManager = Engine::Ref<Managers::GameManager>(Managers::GameManager::Instance());
    EventManager::OnMatchStarted.AddListener({this, &AnalyticsManager::OnMatchStarted});
    EventManager::OnMatchFinished.AddListener({this, &AnalyticsManager::OnMatchFinished});
    EventManager::OnMatchLeft.AddListener({this, &AnalyticsManager::OnMatchLeft});
    EventManager::OnCharacterDead.AddListener({this, &AnalyticsManager::OnCharacterDead});
}

void AnalyticsManager::OnDestroy() {
    // True only for the instance that subscribed; a duplicate destroyed in Awake has nothing to
    // remove.
    if (!registered) return;
    EventManager::OnMatchStarted.RemoveListener({this, &AnalyticsManager::OnMatchStarted});
    EventManager::OnMatchFinished.RemoveListener({this, &AnalyticsManager::OnMatchFinished});
    EventManager::OnMatchLeft.RemoveListener({this, &AnalyticsManager::OnMatchLeft});
    EventManager::OnCharacterDead.RemoveListener({this, &AnalyticsManager::OnCharacterDead});
}

Settings::PlayerProfile* AnalyticsManager::Profile() {
    // This object outlives scenes, so a cached reference can become empty and is looked up again.
    if (!playerProfile)
        playerProfile = Engine::Ref<Settings::PlayerProfile>(GetRuntime().FindObjectOfType<Settings::PlayerProfile>(true));
    return playerProfile.Get();
}

Managers::GameManager* AnalyticsManager::Game() {
    if (!gameManager) gameManager = Engine::Ref<Managers::GameManager>(Managers::GameManager::Instance());
    return gameManager.Get();
}

int AnalyticsManager::AccountLevel() {
    Settings::PlayerProfile* profile = Profile();
    // Level 0 stands for a missing profile.
    return profile ? profile->GetPlayerLevel() : 0;
}

// Parameters collect in call order until the next Report.
void AnalyticsManager::Add(const char* key, std::string value) { eventParams.emplace_back(key, std::move(value)); }

void AnalyticsManager::Report(std::string_view name, bool sendNow) {
    // Without platform services the event is dropped.
    if (auto* services = GetRuntime().GetSystem<Engine::PlatformServices>()) {
        Engine::IAnalyticsSdk& sdk = services->Analytics();
        sdk.ReportEvent(name, eventParams);
        // Battle events ask for the buffer to be sent at once; the others leave it to a later
        // send.
        if (sendNow) sdk.SendBufferedEvents();
    }
    // Cleared even when nothing was sent, or the parameters would end up in the next event.
    eventParams.clear();
}

// ---- Battles ----

void AnalyticsManager::OnMatchStarted(Room::Room* room) {
    // The last match's state is dropped before the start event is built, so this match can report
    // its own finish and place.
    finishedRoom.Reset();
    roomManager.Reset();
    // -1 means no death of the player has been recorded; 0 is a real count, for a player who fell
    // last.
    othersAliveAtPlayerDeath = -1;
    SendPlayerBattleStart(room);
}

void AnalyticsManager::SendPlayerBattleStart(Room::Room* room) {
    Managers::GameManager* game = Game();
    const std::string weapon = SelectedWeaponName(game);
    const std::string skin = SelectedCharacterName(game);
    // The count of games is read as it stands now; Room::Start raises it separately.
    const int battles = game ? game->GetCountOfGames() : 0;
    Engine::Debug::Log("<color=green>selectedWeapon:" + weapon + ";selectedSkin:" + skin +
                       ";countOfGames:" + std::to_string(battles) + ";</color>");
    Add("account_level", std::to_string(AccountLevel()));
    Add("game_mode", ModeName(room ? room->RoomMode : Room::RoomMode::Any));
    Add("weapon", weapon);
    Add("skin", skin);
    Add("battle_count", std::to_string(battles));
    Report("player_battle_start", true);
}

Room::RoomManager* AnalyticsManager::Rooms() {
    // Looked up on demand, because each match has its own room manager and OnMatchStarted clears
    // the reference.
    if (!roomManager) roomManager = Engine::Ref<Room::RoomManager>(GetRuntime().FindObjectOfType<Room::RoomManager>(true));
    return roomManager.Get();
}

int AnalyticsManager::OthersAlive(const Character::Character* player) {
    const Room::RoomManager* rooms = Rooms();
    // Without a room manager the count is 0, which Place would turn into first place.
    if (!rooms) return 0;
    int alive = 0;
    for (const auto& ref : rooms->Characters) {
        const Character::Character* c = ref.Get();
        // A null `player` excludes nobody, so every living character is counted.
        if (c && c != player && !c->IsDead) ++alive;
    }
    return alive;
}

int AnalyticsManager::Place(const Character::Character* player) {
    // A player who fell with 4 others alive is placed 1 + 4 = 5th, even if only 2 are left when
    // the report is made. A living player is placed by the current count: with no others alive,
    // 1st.
    if (player && player->IsDead && othersAliveAtPlayerDeath >= 0) return 1 + othersAliveAtPlayerDeath;
    return 1 + OthersAlive(player);
}

void AnalyticsManager::OnCharacterDead(Character::Character* character, Interface::IDamageable*) {
    // The place of a fallen player is where it fell, not where the match stands when the
    // screens report it a few seconds later.
    if (character && character->IsPlayer && Rooms()) othersAliveAtPlayerDeath = OthersAlive(character);
}

Character::Character* AnalyticsManager::FindPlayer() {
    const Room::RoomManager* rooms = Rooms();
    if (!rooms) return nullptr;
    // Dead players are found too, which the finish report needs after a defeat.
    for (const auto& ref : rooms->Characters)
        if (Character::Character* c = ref.Get(); c && c->IsPlayer) return c;
    return nullptr;
}

void AnalyticsManager::OnMatchFinished(Room::Room* room, Character::Character*) {
    // Only Battle Royale reports its finish here; a deathmatch is reported when it is left.
    if (room && room->RoomMode == Room::RoomMode::BattleRoyale) SendPlayerBattleFinished(room, FindPlayer());
}

void AnalyticsManager::OnMatchLeft(Room::Room* room) {
    // In Battle Royale this can follow a finish already reported for the same room;
    // SendPlayerBattleFinished drops the second one.
    if (room) SendPlayerBattleFinished(room, FindPlayer());
}

void AnalyticsManager::SendPlayerBattleFinished(Room::Room* room, Character::Character* character) {
    if (!room) {
        Engine::Debug::LogWarning("analytics: a battle finish without a room is not reported");
        return;
    }
    // One report per room: the first complete one wins.
    if (finishedRoom && finishedRoom.Get() == room) return;
    // Everything dereferenced below is checked here, including the held weapon, whose total damage
    // is read.
    if (!character || !character->Score || !character->PlayerInfo || !character->ShootController ||
        !character->ShootController->Weapon) {
        Engine::Debug::LogWarning("analytics: the battle finish is not reported: the player's character, score, "
                                  "player info or weapon is missing");
        return;
    }
    // Marked only after the checks, so an attempt with missing data doesn't block a later one for
    // the same room.
    finishedRoom = Engine::Ref<Room::Room>(room);
    Managers::GameManager* game = Game();
    const Character::Character& c = *character;
    // The cast drops the fraction: 61.9 seconds are reported as 61.
    const int time = static_cast<int>(c.Lifetime);
    const int timeBushes = static_cast<int>(c.InHideAreaTime);
    const int level = c.Score->CurrentLvl();
    const int kills = c.PlayerInfo->Kills;
    // The name comes from the catalogue's selection, while the damage below comes from the weapon
    // the character holds.
    const std::string weapon = SelectedWeaponName(game);
    const std::string skin = SelectedCharacterName(game);
    const int battles = game ? game->GetCountOfGames() : 0;
    const int damage = c.ShootController->Weapon->TotalDamage();
    const int exp = c.Score->CurrentScore();
    // The reward is worked out from the room's lifetime entry for this character, not from the
    // Lifetime field reported as "time".
    const int rewardSoft = Managers::RewardManager::CountCoinsReward(
        kills, level, Managers::RewardManager::RewardSeconds(room->LifetimeOf(character)));
    // Only a deathmatch room has the continue flag; for other rooms the cast gives null and
    // "continue" is reported as 0.
    const auto* deathmatch = dynamic_cast<const Room::DeathmatchRoom*>(room);
    const bool continued = deathmatch && deathmatch->IsContinueUsed;
    const bool reportsPlace = room->RoomMode != Room::RoomMode::Deathmatch;
    // -1 appears only in the log line; a deathmatch event has no "place" parameter at all.
    const int place = reportsPlace ? Place(character) : -1;

    Engine::Debug::Log("<color=green>time:" + std::to_string(time) + "; timeBushes:" + std::to_string(timeBushes) +
                       "; ingameLevel:" + std::to_string(level) + "; kills:" + std::to_string(kills) + "; " +
                       "place:" + std::to_string(place) + "; weapon:" + weapon + "; skin:" + skin +
                       "; countOfGames:" + std::to_string(battles) + "; " + "damage:" + std::to_string(damage) +
                       "; exp:" + std::to_string(exp) + ";rewardSoft:" + std::to_string(rewardSoft) +
                       "; cont:" + (continued ? "True" : "False") + "; " + "result:" + c.LeaveType + "</color>");
    Add("account_level", std::to_string(AccountLevel()));
    Add("game_mode", ModeName(room->RoomMode));
    Add("time", std::to_string(time));
    Add("time_bushes", std::to_string(timeBushes));
    Add("ingame_level", std::to_string(level));
    Add("kills", std::to_string(kills));
    Add("weapon", weapon);
    Add("skin", skin);
    Add("battle_count", std::to_string(battles));
    Add("damage", std::to_string(damage));
    Add("exp", std::to_string(exp));
    Add("reward_soft", std::to_string(rewardSoft));
    Add("continue", continued ? "1" : "0");
    Add("result", c.LeaveType);
    if (reportsPlace) Add("place", std::to_string(place));
    Report("player_battle_finish", true);
}

// ---- Perks ----

std::string AnalyticsManager::SkillName(std::string_view perkName) {
    // "Fast Reload" becomes "fast_reload". Only spaces and the letters A to Z change; digits,
    // signs and other bytes stay as they are.
    std::string name(perkName);
    for (char& ch : name) {
        if (ch == ' ')
            ch = '_';
        else if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
    }
    return name;
}

void AnalyticsManager::SendSkillUpgrade(std::string_view perkName, Room::Room* room, Character::Character* character) {
    Managers::GameManager* game = Game();
    const std::string skill = SkillName(perkName);
    // A missing room is reported as "Any", and a missing character or score as level 0, so the
    // event is still sent.
    const char* mode = ModeName(room ? room->RoomMode : Room::RoomMode::Any);
    const int level = character && character->Score ? character->Score->CurrentLvl() : 0;
    const int battles = game ? game->GetCountOfGames() : 0;
    Engine::Debug::Log("skillName:" + skill + "; gameMode:" + mode + "; level:" + std::to_string(level) +
                       "; countOfGames:" + std::to_string(battles) + "; ");
    Add("account_level", std::to_string(AccountLevel()));
    Add("skill_name", skill);
    Add("game_mode", mode);
    Add("ingame_level", std::to_string(level));
    Add("battle_count", std::to_string(battles));
    Report("skill_upgrade", false);
}

// ---- Currencies ----

void AnalyticsManager::Currency(const char* eventName, const std::string& category, const std::string& itemId,
                                int value) {
    // Both currencies share this parameter set and differ only in the event name.
    Add("account_level", std::to_string(AccountLevel()));
    Add("category", category);
    Add("item_id", itemId);
    Add("value", std::to_string(value));
    // The log line is made from the collected parameters, so it must come after the Add calls and
    // before Report, which empties them.
    std::string line = std::string("<color=red>") + eventName + "</color>; ";
    for (size_t i = 0; i < eventParams.size(); ++i) {
        // The separator goes between pairs only, giving "category=buy;value=-30" with no trailing
        // semicolon.
        if (i > 0) line += ';';
        line += eventParams[i].first + "=" + eventParams[i].second;
    }
    Engine::Debug::Log(line);
    Report(eventName, false);
}

void AnalyticsManager::Event_SoftCurrency(const std::string& category, const std::string& itemId, int value) {
    Currency("soft_currency", category, itemId, value);
}

void AnalyticsManager::Event_HardCurrency(const std::string& category, const std::string& itemId, int value) {
    Currency("hard_currency", category, itemId, value);
}

void AnalyticsManager::ReportCoinsForAds(Settings::CoinType type, int amount) {
    // Any type other than Hard is reported as soft currency.
    if (type == Settings::CoinType::Hard)
        Event_HardCurrency("ads", ItemAdsHardCoins, amount);
    else
        Event_SoftCurrency("ads", ItemAdsSoftCoins, amount);
}

void AnalyticsManager::ReportDoubledReward(int extraSoftCoins) { Event_SoftCurrency("reward", ItemDoubledReward, extraSoftCoins); }

void AnalyticsManager::ReportRespawnBought(int hardCoinsSpent) {
    // Spending is reported as a negative value: 30 becomes -30, while 0 and an amount already
    // negative pass unchanged.
    Event_HardCurrency("buy", ItemRespawn, hardCoinsSpent > 0 ? -hardCoinsSpent : hardCoinsSpent);
}

// ---- Advertisements ----

void AnalyticsManager::VideoAds(const char* eventName, const std::string& adType, const std::string& placement,
                                const std::string& result, std::string connection) {
    // The connection arrives as finished text because the callers spell it differently.
    Add("account_level", std::to_string(AccountLevel()));
    Add("ad_type", adType);
    Add("placement", placement);
    Add("result", result);
    Add("connection", std::move(connection));
    Report(eventName, false);
}

void AnalyticsManager::Event_VideoAdsAvailable(const std::string& adType, const std::string& placement,
                                               const std::string& result, bool connection) {
    VideoAds("video_ads_available", adType, placement, result, connection ? "True" : "False");
}

void AnalyticsManager::Event_VideoAdsStarted(const std::string& adType, const std::string& placement,
                                             const std::string& result, bool connection) {
    VideoAds("video_ads_started", adType, placement, result, connection ? "True" : "False");
}

void AnalyticsManager::Event_VideoAdsWatch(const std::string& adType, const std::string& placement,
                                           const std::string& result, bool connection) {
    // This event writes the connection as "1" or "0", where the available and started events write
    // "True" or "False"; keep that in mind when comparing them.
    VideoAds("video_ads_watch", adType, placement, result, connection ? "1" : "0");
}

THICKET_COMPONENT(AnalyticsManager)

}  // namespace Development::Services::Analytics
