#include "Managers/HeadlessMatch.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "Bots/Autoplay.h"
#include "Character/Character.h"
#include "Character/PlayerInfo.h"
#include "Character/Score.h"
#include "Character/ShootController.h"
#include "Events/EventManager.h"
#include "Managers/GameManager.h"
#include "Managers/MockSceneRepository.h"
#include "Managers/RewardManager.h"
#include "Room/Room.h"
#include "Room/RoomManager.h"
#include "Settings/PlayerProfile.h"
#include "UI/GameModePanel.h"
#include "UI/LoadingPanel.h"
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

// ---- A small JSON writer with a fixed layout ----

class JsonWriter {
public:
    void BeginObject() { Open('{'); }
    void EndObject() { Close('}'); }
    void BeginArray() { Open('['); }
    void EndArray() { Close(']'); }
    void Key(std::string_view key) {
        Separate();
        String(key);
        out += ": ";
        afterKey = true;
    }
    void Value(std::string_view text) {
        Separate();
        String(text);
    }
    void Value(const char* text) { Value(std::string_view(text)); }
    void Value(bool value) {
        Separate();
        out += value ? "true" : "false";
    }
    void Value(int64_t value) {
        Separate();
        out += std::to_string(value);
    }
    void Value(int value) { Value(static_cast<int64_t>(value)); }
    void Value(uint64_t value) {
        Separate();
        out += std::to_string(value);
    }
    // The shortest text that reads back as the same float: the same value, the same bytes.
    void Value(float value) { Number(value); }
    void Value(double value) { Number(value); }
    void Null() {
        Separate();
        out += "null";
    }
    std::string Finish() {
        out += '\n';
        return std::move(out);
    }

private:
    template <class F>
    void Number(F value) {
        Separate();
        if (!std::isfinite(value)) {
            out += "null";
            return;
        }
        char buffer[64];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        out.append(buffer, result.ptr);
    }
    void Open(char bracket) {
        Separate();
        out += bracket;
        firstInScope.push_back(true);
    }
    void Close(char bracket) {
        const bool empty = firstInScope.back();
        firstInScope.pop_back();
        if (!empty) NewLine();
        out += bracket;
    }
    // Commas and line breaks before a value or a key (not between a key and its value).
    void Separate() {
        if (afterKey) {
            afterKey = false;
            return;
        }
        if (firstInScope.empty()) return;
        if (!firstInScope.back()) out += ',';
        firstInScope.back() = false;
        NewLine();
    }
    void NewLine() {
        out += '\n';
        out.append(firstInScope.size() * 2, ' ');
    }
    void String(std::string_view text) {
        out += '"';
        for (const char ch : text) {
            const auto c = static_cast<unsigned char>(ch);
            switch (c) {
                case '"': out += "\\\""; break;
                case '\\': out += "\\\\"; break;
                case '\n': out += "\\n"; break;
                case '\r': out += "\\r"; break;
                case '\t': out += "\\t"; break;
                default:
                    if (c < 0x20) {
                        static constexpr char hex[] = "0123456789abcdef";
                        out += "\\u00";
                        out += hex[c >> 4];
                        out += hex[c & 15];
                    } else {
                        out += ch;
                    }
            }
        }
        out += '"';
    }

    std::string out;
    std::vector<bool> firstInScope;
    bool afterKey = false;
};

// ---- What the report holds about one character ----

struct CharacterLine {
    std::string nickname;
    std::string character;
    std::optional<std::string> weapon;
    bool isPlayer = false;
    int kills = 0, deaths = 0, score = 0, level = 0, health = 0, maxHealth = 0;
    bool isDead = false;
    float lifetime = 0;
};

CharacterLine Describe(const Character::Character& c, const Room::Room* room) {
    CharacterLine line;
    if (c.PlayerInfo) {
        line.nickname = c.PlayerInfo->Name;
        line.kills = c.PlayerInfo->Kills;
        line.deaths = c.PlayerInfo->Deaths;
    }
    line.character = c.Name;
    if (c.ShootController && c.ShootController->Weapon) line.weapon = c.ShootController->Weapon->Name;
    line.isPlayer = c.IsPlayer;
    if (c.Score) {
        line.score = c.Score->CurrentScore();
        line.level = c.Score->CurrentLvl();
    }
    line.health = c.GetHealth();
    line.maxHealth = c.GetMaxHealth();
    line.isDead = c.IsDead;
    line.lifetime = room ? room->LifetimeOf(&c) : 0.0f;
    return line;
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
        if (options.BeforeMatchFrame) options.BeforeMatchFrame(runtime);
        runtime.Frame(FrameSeconds);
    }

    // Leave: the reward is paid inside ExitToMainMenu, while the arena still stands.
    GameManager* gameManager = GameManager::Instance();
    if (!gameManager) throw std::runtime_error("there is no game manager to leave the match through");
    gameManager->ExitToMainMenu();
    std::vector<CharacterLine> lines;
    int coins = 0, exp = 0;
    if (auto* rooms = runtime.FindObjectOfType<Room::RoomManager>()) {
        const Room::Room* room = rooms->CurrentRoom();
        for (const auto& ref : rooms->Characters) {
            const Character::Character* c = ref.Get();
            if (!c) continue;
            lines.push_back(Describe(*c, room));
            if (c->IsPlayer && RewardManager::Instance()) {
                const CharacterLine& player = lines.back();
                coins = RewardManager::CountCoinsReward(player.kills, player.level, RewardManager::RewardSeconds(player.lifetime));
                exp = RewardManager::CountExpReward(player.kills, player.level);
            }
        }
    }
    runtime.Frame(FrameSeconds);
    RequireScene(runtime, MockSceneRepository::MenuScene);

    JsonWriter json;
    json.BeginObject();
    json.Key("mode");
    json.Value(ModeName(options.Mode));
    json.Key("seed");
    json.Value(runtime.GetRandom().InitialSeed());
    json.Key("frames");
    json.Value(runtime.GetTime().FrameCount());
    json.Key("simulatedSeconds");
    json.Value(runtime.GetTime().TimeSinceStart());
    json.Key("characters");
    json.BeginArray();
    for (const CharacterLine& line : lines) {
        json.BeginObject();
        json.Key("nickname");
        json.Value(line.nickname);
        json.Key("character");
        json.Value(line.character);
        json.Key("weapon");
        if (line.weapon)
            json.Value(*line.weapon);
        else
            json.Null();
        json.Key("isPlayer");
        json.Value(line.isPlayer);
        json.Key("kills");
        json.Value(line.kills);
        json.Key("deaths");
        json.Value(line.deaths);
        json.Key("score");
        json.Value(line.score);
        json.Key("level");
        json.Value(line.level);
        json.Key("health");
        json.Value(line.health);
        json.Key("maxHealth");
        json.Value(line.maxHealth);
        json.Key("isDead");
        json.Value(line.isDead);
        json.Key("lifetime");
        json.Value(line.lifetime);
        json.EndObject();
    }
    json.EndArray();
    json.Key("reward");
    json.BeginObject();
    json.Key("coins");
    json.Value(coins);
    json.Key("exp");
    json.Value(exp);
    json.EndObject();
    json.Key("profile");
    json.BeginObject();
    if (auto* profile = runtime.FindObjectOfType<Settings::PlayerProfile>()) {
        json.Key("softCoins");
        json.Value(profile->SoftCoins());
        json.Key("hardCoins");
        json.Value(profile->HardCoins());
        json.Key("exp");
        json.Value(profile->PlayerExp());
        json.Key("level");
        json.Value(profile->GetPlayerLevel());
    }
    json.EndObject();
    json.Key("events");
    json.BeginObject();
    for (size_t i = 0; i < EventNames.size(); ++i) {
        json.Key(EventNames[i]);
        json.Value(events.Count(i));
    }
    json.EndObject();
    json.EndObject();
    std::string report = json.Finish();
    if (!options.ReportPath.empty()) WriteReportFile(options.ReportPath, report);
    return report;
}

}  // namespace Development::Managers
