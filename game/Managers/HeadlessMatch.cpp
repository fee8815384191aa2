#include "Managers/HeadlessMatch.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <optional>
#include <string>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "Bots/Autoplay.h"
#include "Character/Character.h"
#include "Character/PerkManager.h"
#include "Character/Invisibility.h"
#include "Character/PlayerInfo.h"
#include "Character/Score.h"
#include "Character/ShootController.h"
#include "DailyQuests/DailyQuestManager.h"
#include "Environment/Zone.h"
#include "Environment/ZoneManager.h"
#include "Events/EventManager.h"
#include "Managers/MockSceneRepository.h"
#include "Managers/RewardManager.h"
#include "Room/Room.h"
#include "Room/RoomManager.h"
#include "Settings/PlayerProfile.h"
#include "UI/GameModePanel.h"
#include "UI/LoadingPanel.h"
#include "UI/RoomCanvas.h"
#include "Weapons/IOwnedBy.h"
#include "Weapons/Weapon.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/services/RemoteSettings.h"
#include "engine/ui/Button.h"

namespace Development::Managers {

namespace {

using Events::EventManager;

// Ten simulated seconds: more than any load or start-up cover takes.
constexpr int MaxWaitFrames = 600;
// ---- Counting the hub's events ----

constexpr std::array EventNames = {
    "OnCharacterDead",      "OnPlayerScoreChanged", "OnPlayerLevelChanged", "OnPlayerSpawned",
    "OnControllerInited",   "OnCharacterSelected",  "OnWeaponSelected",     "ScoreGemSpawned",
    "OnDailyQuestCompleted", "ScoreGemPickedUp",    "OnMatchFinished",      "OnWeaponSet",
    "OnMatchLeft",          "OnMatchStarted",       "OnLoadScene",          "OnSceneLoaded",
    "OnButtonClicked",      "OnSoundSettingsChanged"};

// Listens to every event of the hub for as long as it lives.
class EventCounter {
public:
    EventCounter() {
        Watch(EventManager::OnCharacterDead);
        Watch(EventManager::OnPlayerScoreChanged);
        Watch(EventManager::OnPlayerLevelChanged);
        Watch(EventManager::OnPlayerSpawned);
        Watch(EventManager::OnControllerInited);
        Watch(EventManager::OnCharacterSelected);
        Watch(EventManager::OnWeaponSelected);
        Watch(EventManager::ScoreGemSpawned);
        Watch(EventManager::OnDailyQuestCompleted);
        Watch(EventManager::ScoreGemPickedUp);
        Watch(EventManager::OnMatchFinished);
        Watch(EventManager::OnWeaponSet);
        Watch(EventManager::OnMatchLeft);
        Watch(EventManager::OnMatchStarted);
        Watch(EventManager::OnLoadScene);
        Watch(EventManager::OnSceneLoaded);
        Watch(EventManager::OnButtonClicked);
        Watch(EventManager::OnSoundSettingsChanged);
    }
    ~EventCounter() {
        for (auto& remove : removers) remove();
    }
    EventCounter(const EventCounter&) = delete;
    EventCounter& operator=(const EventCounter&) = delete;

    int64_t Count(size_t index) const { return counts[index]; }

private:
    template <class... Args>
    void Watch(Events::Event<Args...>& event) {
        const size_t index = removers.size();
        typename Events::Event<Args...>::Callback callback([this, index](Args...) { ++counts[index]; });
        event.AddListener(callback);
        removers.emplace_back([&event, callback] { event.RemoveListener(callback); });
    }

    std::array<int64_t, EventNames.size()> counts{};
    std::vector<std::function<void()>> removers;
};

// ---- The report's JSON ----

// Members keep the order they were added in, so the report's layout is fixed.
using ReportJson = nlohmann::ordered_json;

// A float as the shortest decimal that reads back as the same float (the library would print
// the float's exact double value): the same value, the same bytes. Not finite: null.
ReportJson FloatValue(float value) {
    if (!std::isfinite(value)) return nullptr;
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    double shortest = 0;
    std::from_chars(buffer, end, shortest);
    return shortest;
}

// What the report holds about one character, in spawn order. One line per member.
// Who made each character's last death: the killer's nickname, "zone" for the zone, empty for
// a source owned by nobody else.
class KillerRecord {
public:
    KillerRecord() { EventManager::OnCharacterDead.AddListener(listener); }
    ~KillerRecord() { EventManager::OnCharacterDead.RemoveListener(listener); }
    KillerRecord(const KillerRecord&) = delete;
    KillerRecord& operator=(const KillerRecord&) = delete;

    // Null while the character is alive or nobody is known.
    ReportJson KilledBy(const Character::Character& c) const {
        if (!c.IsDead) return nullptr;
        const auto it = killers.find(&c);
        return it == killers.end() || it->second.empty() ? ReportJson(nullptr) : ReportJson(it->second);
    }

private:
    void Record(Character::Character* dead, Interface::IDamageable* source) {
        if (!dead) return;
        std::string& killer = killers[dead];
        killer.clear();
        if (dynamic_cast<const Environment::Zone*>(source)) {
            killer = "zone";
        } else if (Engine::SceneObject* owner = Weapons::OwnerOf(source)) {
            if (const auto* c = owner->GetComponent<Character::Character>(); c && c->PlayerInfo) killer = c->PlayerInfo->Name;
        }
    }

    std::unordered_map<const Character::Character*, std::string> killers;
    Events::DieEvent::Callback listener{[this](Character::Character* c, Interface::IDamageable* d) { Record(c, d); }};
};

ReportJson DescribeCharacter(const Character::Character& c, const Room::Room* room, const KillerRecord& killers) {
    ReportJson line;
    line["nickname"] = c.PlayerInfo ? c.PlayerInfo->Name : std::string();
    line["character"] = c.Name;
    line["weapon"] = c.ShootController && c.ShootController->Weapon ? ReportJson(c.ShootController->Weapon->Name) : nullptr;
    line["isPlayer"] = c.IsPlayer;
    line["kills"] = c.PlayerInfo ? c.PlayerInfo->Kills : 0;
    line["deaths"] = c.PlayerInfo ? c.PlayerInfo->Deaths : 0;
    line["score"] = c.Score ? c.Score->CurrentScore() : 0;
    line["level"] = c.Score ? c.Score->CurrentLvl() : 0;
    line["health"] = c.GetHealth();
    line["maxHealth"] = c.GetMaxHealth();
    line["isDead"] = c.IsDead;
    line["lifetime"] = FloatValue(room ? room->LifetimeOf(&c) : 0.0f);
    // The perks it took, by name, in the order it took them.
    ReportJson perks = ReportJson::array();
    if (const auto* manager = c.GetComponent<Character::PerkManager>())
        for (const Perks::Perk* perk : manager->SelectedPerks) perks.push_back(perk->Name);
    line["perks"] = std::move(perks);
    line["hiddenSeconds"] = FloatValue(c.Invisibility ? c.Invisibility->HiddenSeconds : 0.0f);
    line["killedBy"] = killers.KilledBy(c);
    return line;
}

// Two-space indentation, UTF-8 as it is (a broken sequence becomes U+FFFD), a final newline.
std::string Serialise(const ReportJson& report) {
    return report.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

void WriteReportFile(const std::filesystem::path& path, const std::string& report) {
    // Written aside and renamed over the old one: a reader never sees half a report.
    std::filesystem::path aside = path;
    aside += ".tmp";
    {
        std::ofstream file(aside, std::ios::binary | std::ios::trunc);
        file.write(report.data(), static_cast<std::streamsize>(report.size()));
        file.flush();
        if (!file) throw std::runtime_error("the report '" + path.string() + "' could not be written");
    }
    std::error_code error;
    std::filesystem::rename(aside, path, error);
    if (error) {
        std::filesystem::remove(aside, error);
        throw std::runtime_error("the report '" + path.string() + "' could not be written");
    }
}

void RequireScene(Engine::Runtime& runtime, const char* scene) {
    if (runtime.ActiveScene().Name() != scene)
        throw std::runtime_error(std::string("the scene '") + scene + "' could not be loaded");
}

}  // namespace

std::optional<Room::RoomMode> HeadlessMatch::ParseMode(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "deathmatch") return Room::RoomMode::Deathmatch;
    if (lower == "battleroyale") return Room::RoomMode::BattleRoyale;
    return std::nullopt;
}

const char* HeadlessMatch::ModeName(Room::RoomMode mode) {
    switch (mode) {
        case Room::RoomMode::Deathmatch: return "deathmatch";
        case Room::RoomMode::BattleRoyale: return "battleroyale";
        case Room::RoomMode::Any: break;
    }
    return "any";
}

std::string HeadlessMatch::Run(Engine::Runtime& runtime, const HeadlessMatchOptions& options) {
    if (options.Mode == Room::RoomMode::Any) throw std::invalid_argument("a headless match needs a mode to play");
    const EventCounter events;
    const KillerRecord killers;
    std::optional<Bots::Autoplay> autoplay;
    if (options.Autoplay) autoplay.emplace(runtime);
    bool arenaLoaded = false;
    const Events::LoadSceneEvent::Callback arenaListener([&arenaLoaded](const std::string& scene) {
        if (scene == MockSceneRepository::MatchScene) arenaLoaded = true;
    });
    EventManager::OnSceneLoaded.AddListener(arenaListener);
    struct Unsubscribe {
        const Events::LoadSceneEvent::Callback& callback;
        ~Unsubscribe() { EventManager::OnSceneLoaded.RemoveListener(callback); }
    } unsubscribe{arenaListener};
    bool menuLoaded = false;
    const Events::LoadSceneEvent::Callback menuListener([&menuLoaded, &arenaLoaded](const std::string& scene) {
        if (arenaLoaded && scene == MockSceneRepository::MenuScene) menuLoaded = true;
    });
    EventManager::OnSceneLoaded.AddListener(menuListener);
    const Unsubscribe unsubscribeMenu{menuListener};

    // What the report tells of the characters and the reward: the match as it was left.
    bool left = false;
    ReportJson characters = ReportJson::array();
    int coins = 0, exp = 0;
    std::optional<ReportJson> zone;  // Battle Royale: how far the zone came, stage 0 being the first
    const Events::LeaveMatchEvent::Callback leftListener([&](Room::Room* room) {
        if (left) return;
        left = true;
        if (const auto* zones = runtime.FindObjectOfType<Environment::ZoneManager>())
            zone = ReportJson{{"stage", zones->CurrentStage()}, {"radius", FloatValue(zones->CurrentRadius())}};
        auto* rooms = runtime.FindObjectOfType<Room::RoomManager>(true);
        if (!rooms) return;
        if (!room) room = rooms->CurrentRoom();
        for (const auto& ref : rooms->Characters) {
            const Character::Character* c = ref.Get();
            if (!c) continue;
            characters.push_back(DescribeCharacter(*c, room, killers));
            if (c->IsPlayer && RewardManager::Instance()) {
                const int kills = c->PlayerInfo ? c->PlayerInfo->Kills : 0;
                const int level = c->Score ? c->Score->CurrentLvl() : 0;
                const float lifetime = room ? room->LifetimeOf(c) : 0.0f;
                coins = RewardManager::CountCoinsReward(kills, level, RewardManager::RewardSeconds(lifetime));
                exp = RewardManager::CountExpReward(kills, level);
            }
        }
    });
    EventManager::OnMatchLeft.AddListener(leftListener);
    struct UnsubscribeLeft {
        const Events::LeaveMatchEvent::Callback& callback;
        ~UnsubscribeLeft() { EventManager::OnMatchLeft.RemoveListener(callback); }
    } unsubscribeLeft{leftListener};

    // The menu, its first frames and its start-up cover.
    runtime.LoadScene(MockSceneRepository::MenuScene);
    runtime.Frame(FrameSeconds);
    RequireScene(runtime, MockSceneRepository::MenuScene);
    // The first frame started the remote settings fetch. However slowly its source answers,
    // the completion arrives in the next frame, as a file's does, so a seed and a settings
    // source always give the same match.
    auto* remote = runtime.GetSystem<Engine::RemoteSettings>();
    if (remote) remote->WaitForFetch();
    runtime.Frame(FrameSeconds);
    if (remote && !remote->Options().Source.empty()) {
        if (remote->Keys().empty())
            Engine::Debug::LogWarning("no remote settings are in force; the match uses the balance defaults");
        else
            Engine::Debug::Log("remote settings in force (those refused above keep their defaults): " + remote->DescribeValues());
    }
    for (int i = 0; i < MaxWaitFrames; ++i) {
        const auto* cover = runtime.FindObjectOfType<UI::LoadingPanel>();
        if (!cover || !cover->IsShown()) break;
        runtime.Frame(FrameSeconds);
    }

    // The start screen's mode button.
    const auto* modes = runtime.FindObjectOfType<UI::GameModePanel>();
    Engine::Button* button = nullptr;
    if (modes)
        button = options.Mode == Room::RoomMode::BattleRoyale ? modes->BattleRoyaleButton.Get() : modes->DeathmatchButton.Get();
    if (!button) throw std::runtime_error("the menu scene has no start screen with a button for that mode");
    uint64_t botsListener = 0;
    if (options.NumberOfBots) {
        // Right after the arena's objects are made, before the room manager's first frame spawns.
        const int bots = std::max(0, *options.NumberOfBots);
        botsListener = runtime.AddSceneLoadedListener([&runtime, bots](Engine::Scene&) {
            if (auto* rooms = runtime.FindObjectOfType<Room::RoomManager>()) rooms->NumberOfBots = bots;
        });
    }
    button->Click();
    for (int i = 0; i < MaxWaitFrames && !arenaLoaded; ++i) runtime.Frame(FrameSeconds);
    if (botsListener) runtime.RemoveSceneLoadedListener(botsListener);
    if (!arenaLoaded) throw std::runtime_error(std::string("the arena '") + MockSceneRepository::MatchScene + "' did not load");

    // Play.
    const double seconds = std::isfinite(options.Seconds) && options.Seconds > 0 ? options.Seconds : 0.0;
    const auto frames = static_cast<int64_t>(std::ceil(seconds / FrameSeconds - 1e-6));
    for (int64_t i = 0; i < frames; ++i) {
        if (options.StopRequested && options.StopRequested()) break;
        if (options.BeforeMatchFrame) options.BeforeMatchFrame(runtime);
        runtime.Frame(FrameSeconds);
    }

    // Leave as a player would: through the in-match menu (or the game-over panel's leave button
    // while it is up), unless the match was left already (a countdown ran out, a Battle Royale
    // ended). The report describes the match as it was left; the reward is paid then.
    auto* screens = runtime.FindObjectOfType<UI::RoomCanvas>(true);
    if (!screens) throw std::runtime_error("the arena has no match screens to leave through");
    if (!screens->IsMatchLeft()) {
        Engine::Button* leave = nullptr;
        if (screens->GameOverPanel && screens->GameOverPanel->ActiveInHierarchy()) {
            leave = screens->LeaveMatchButton.Get();
        } else {
            screens->OpenMenu();
            leave = screens->ToMainMenuButton.Get();
        }
        if (leave) leave->Click();
    }
    if (!left) throw std::runtime_error("the match could not be left through its screens");
    // Whether the reward reached the disk (paid at the leave, while the arena still stands): a
    // store that cannot be written loses it, and says so.
    const bool saved = RewardManager::Instance() && RewardManager::Instance()->LastRewardSaved();
    // The statistics panel's way back to the menu.
    if (screens->ExitButton && screens->ExitButton->IsActiveAndEnabled())
        screens->ExitButton->Click();
    else
        screens->ToMainMenu();
    for (int i = 0; i < MaxWaitFrames && !menuLoaded; ++i) runtime.Frame(FrameSeconds);
    // The whole run's events: once the match is left its characters are switched off, so none of
    // them can die unreported after the lines above were taken.
    std::array<int64_t, EventNames.size()> counted{};
    for (size_t i = 0; i < counted.size(); ++i) counted[i] = events.Count(i);
    RequireScene(runtime, MockSceneRepository::MenuScene);

    ReportJson json;
    json["mode"] = ModeName(options.Mode);
    json["seed"] = runtime.GetRandom().InitialSeed();
    json["frames"] = runtime.GetTime().FrameCount();
    json["simulatedSeconds"] = runtime.GetTime().TimeSinceStart();
    json["characters"] = std::move(characters);
    if (zone) json["zone"] = std::move(*zone);
    json["reward"] = {{"coins", coins}, {"exp", exp}, {"saved", saved}};
    ReportJson& profileJson = json["profile"] = ReportJson::object();
    if (auto* profile = runtime.FindObjectOfType<Settings::PlayerProfile>()) {
        profileJson["softCoins"] = profile->SoftCoins();
        profileJson["hardCoins"] = profile->HardCoins();
        profileJson["exp"] = profile->PlayerExp();
        profileJson["level"] = profile->GetPlayerLevel();
    }
    // The player's daily quests after the match, its resets and its save.
    ReportJson& questsJson = json["quests"] = ReportJson::array();
    if (const auto* quests = DailyQuests::DailyQuestManager::Instance())
        for (const DailyQuests::DailyQuest* quest : quests->CurrentDailyQuests())
            questsJson.push_back({{"name", quest->Name},
                                  {"current", FloatValue(quest->CurrentValue)},
                                  {"target", FloatValue(quest->TargetValue)},
                                  {"completed", quest->IsCompleted()}});
    ReportJson& eventsJson = json["events"] = ReportJson::object();
    for (size_t i = 0; i < EventNames.size(); ++i) eventsJson[EventNames[i]] = counted[i];
    std::string report = Serialise(json);
    if (!options.ReportPath.empty()) WriteReportFile(options.ReportPath, report);
    return report;
}

}  // namespace Development::Managers
