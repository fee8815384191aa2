/*
 * Picks the quests of the day once at start-up and writes their progress to XML files at the save
 * points. The introductory list and the day's list are loaded first; a day's list dated today is
 * kept, otherwise today's introductory quests are used, or a draw from the pool if there are none.
 * Three lists own the quests, while currentDailyQuests only points into one of them, so its
 * pointers must go before that owner is cleared. Saving is held back until the choice is complete,
 * and the event listeners are added last and removed first.
 */
#include "DailyQuests/DailyQuestManager.h"

#include <algorithm>
#include <cstdint>
#include <exception>

#include "DailyQuests/CollectGemsQuest.h"
#include "DailyQuests/MakeFragsQuest.h"
#include "DailyQuests/PlayMatchQuest.h"
#include "DailyQuests/ReachLevelQuest.h"
#include "DailyQuests/RunDistanceQuest.h"
#include "DailyQuests/ShotQuest.h"
#include "DailyQuests/XmlCallbackSerializer.h"
#include "Events/EventManager.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/platform/DataFolder.h"

namespace Development::DailyQuests {

namespace {

using Events::EventManager;
using Room::RoomMode;

constexpr QuestTimeType General = QuestTimeType::Generally;
// Used here for ReachLevelQuest alone, whose count belongs to a single match.
constexpr QuestTimeType InMatch = QuestTimeType::Game;

constexpr const char* FragsName = "MakeFrags";
constexpr const char* FragsText = "Сделать фраги";
constexpr const char* GemsName = "CollectGems";
constexpr const char* GemsText = "Собрать гемы";
constexpr const char* LevelName = "ReachLevel";
constexpr const char* LevelText = "Достигнуть уровня";
constexpr const char* DistanceName = "RunDistance";
constexpr const char* DistanceText = "Пробежать дистанцию";
constexpr const char* ShotsName = "ShotTask";
constexpr const char* ShotsText = "Сделать выстрелы";
constexpr const char* MatchesName = "PlayMatches";
constexpr const char* MatchesText = "Сыграть матчи";

std::string FileOf(std::string_view name) { return std::string(name) + ".xml"; }

// SplitMix64's finaliser: nearby inputs (consecutive days) give unrelated seeds.
uint64_t Mix(uint64_t value) {
    // Unsigned arithmetic wraps modulo 2^64 by definition. Without this addition an input of 0
    // would pass through the shifts, XORs and multiplications and come out as 0.
    value += 0x9E3779B97F4A7C15ull;
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
    return value ^ (value >> 31);
}

}  // namespace

DailyQuestManager::~DailyQuestManager() = default;

void DailyQuestManager::Awake() {
    if (instance && instance.Get() != this) {
        // The flag turns Start, OnDestroy and the pause and quit saves of this copy into no-ops,
        // so it never chooses quests or writes over the files kept by the first instance.
        duplicate = true;
        GetRuntime().Destroy(Host());
        return;
    }
    instance = this;
    GetRuntime().DontDestroyOnLoad(Host());
}

void DailyQuestManager::Start() {
    if (duplicate) return;
    LoadStartOrRandomDailyQuests();
}

void DailyQuestManager::OnDestroy() {
    if (duplicate) return;
    // Listeners go before the lists, so no event can start a save from half-emptied lists.
    StopListening();
    // Every quest goes now, while the hub's events it listens to are certainly there.
    currentDailyQuests.clear();
    storedDailyQuests.clear();
    startDailyQuests.clear();
    allDailyQuests.clear();
}

void DailyQuestManager::OnApplicationPause(bool) {
    if (!duplicate) SaveProgress();
}

void DailyQuestManager::OnApplicationQuit() {
    if (!duplicate) SaveProgress();
}

// ---- Choosing the day's quests ----

void DailyQuestManager::LoadStartOrRandomDailyQuests() {
    // Undoes an earlier run of this method. Listeners would otherwise be registered twice, and the
    // pointers must go before the quests behind them, which the steps below destroy or replace.
    StopListening();
    currentDailyQuests.clear();
    storedDailyQuests.clear();
    chosen = false;
    // Freezes what Now() reports until the reset below. A start-up that begins at 23:59:59 and
    // ends after midnight still dates and compares everything by the first day.
    startupTime = GetRuntime().Clock().Now();

    BuildRandomPool();

    startDailyQuests = LoadDailyQuests(StartDailyQuestsName);
    // Also true when the file was damaged or there is no data folder; the introductory days are
    // then counted from today again.
    if (startDailyQuests.empty()) {
        CreateStartDailyQuests();
        std::vector<DailyQuest*> start;
        for (const auto& q : startDailyQuests) start.push_back(q.get());
        startListUnsaved = !SaveDailyQuests(start, StartDailyQuestsName);
    }

    storedDailyQuests = LoadDailyQuests(DailyQuestsName);
    for (const auto& q : storedDailyQuests) currentDailyQuests.push_back(q.get());
    // The first quest's date stands for the whole list, because the list is always written as one
    // day's set.
    if (!CurrentDailyQuestsExists()) {
        currentDailyQuests.clear();
        storedDailyQuests.clear();  // yesterday's quests: gone with their listeners
        // Matched by date, not by number of launches. With a first launch on the 10th, the 10th,
        // 11th and 12th find three quests each, and a launch on the 13th finds none and goes on to
        // the draw.
        for (const auto& q : startDailyQuests)
            if (IsToday(q->StartTime)) currentDailyQuests.push_back(q.get());
        if (currentDailyQuests.empty()) currentDailyQuests = GetRandomDailyQuests(RandomQuestsAmount);
        // The result can be ignored here, since SaveProgress writes this list again at every save
        // point.
        SaveDailyQuests(currentDailyQuests, DailyQuestsName);
    }

    startupTime.reset();
    for (DailyQuest* quest : currentDailyQuests) quest->Start(GetRuntime());
    // SaveProgress returns at once while this is false, so a half-made choice cannot replace the
    // stored list.
    chosen = true;
    // After the quests: at the end of a match their own resets come before the save.
    Listen();
    OnDailyQuestsChosen.Invoke();
}

void DailyQuestManager::BuildRandomPool() {
    const Engine::DateTime now = Now();
    allDailyQuests.clear();
    allDailyQuests.push_back(std::make_unique<MakeFragsQuest>(FragsName, FragsText, 4, General));
    allDailyQuests.push_back(std::make_unique<CollectGemsQuest>(GemsName, GemsText, 6, General));
    allDailyQuests.push_back(std::make_unique<ReachLevelQuest>(LevelName, LevelText, 3, InMatch));
    allDailyQuests.push_back(std::make_unique<RunDistanceQuest>(DistanceName, DistanceText, 50, General));
    allDailyQuests.push_back(std::make_unique<ShotQuest>(ShotsName, ShotsText, 10, General));
    // The three match quests share one kind, so a draw holds at most one of them, though three
    // entries make it likelier that one comes early in the order.
    allDailyQuests.push_back(std::make_unique<PlayMatchQuest>(MatchesName, MatchesText, 4, RoomMode::Any, General));
    allDailyQuests.push_back(std::make_unique<PlayMatchQuest>(MatchesName, MatchesText, 4, RoomMode::Deathmatch, General));
    allDailyQuests.push_back(
        std::make_unique<PlayMatchQuest>(MatchesName, MatchesText, 4, RoomMode::BattleRoyale, General));
    // Dating the whole pool today lets the drawn quests pass IsToday when the game is launched
    // again on the same day.
    for (const auto& q : allDailyQuests) q->StartTime = now;
}

void DailyQuestManager::CreateStartDailyQuests() {
    startDailyQuests.clear();
    AddStartDailyQuest(std::make_unique<ShotQuest>(ShotsName, ShotsText, 10, General), 1);
    AddStartDailyQuest(std::make_unique<ReachLevelQuest>(LevelName, LevelText, 3, InMatch), 1);
    AddStartDailyQuest(std::make_unique<PlayMatchQuest>(MatchesName, MatchesText, 2, RoomMode::Deathmatch, General), 1);
    AddStartDailyQuest(std::make_unique<RunDistanceQuest>(DistanceName, DistanceText, 50, General), 2);
    AddStartDailyQuest(std::make_unique<ReachLevelQuest>(LevelName, LevelText, 4, InMatch), 2);
    AddStartDailyQuest(std::make_unique<PlayMatchQuest>(MatchesName, MatchesText, 3, RoomMode::Deathmatch, General), 2);
    AddStartDailyQuest(std::make_unique<ReachLevelQuest>(LevelName, LevelText, 5, InMatch), 3);
    AddStartDailyQuest(std::make_unique<PlayMatchQuest>(MatchesName, MatchesText, 4, RoomMode::Any, General), 3);
    AddStartDailyQuest(std::make_unique<MakeFragsQuest>(FragsName, FragsText, 4, General), 3);
}

// Days count from 1: day 1 keeps today's date and day 3 adds 2 * TicksPerDay. A null quest is
// ignored.
void DailyQuestManager::AddStartDailyQuest(std::unique_ptr<DailyQuest> dailyQuest, int day) {
    if (!dailyQuest) return;
    const Engine::DateTime now = Now();
    // The same wall-clock time that many days on, with the offset of that day: across a
    // daylight-saving change the date stays the one meant.
    const int64_t local = now.Ticks() + static_cast<int64_t>(day - 1) * Engine::DateTime::TicksPerDay;
    dailyQuest->StartTime = Engine::DateTime(local, GetRuntime().Clock().Zone().OffsetMinutesAtLocal(local));
    startDailyQuests.push_back(std::move(dailyQuest));
}

std::vector<DailyQuest*> DailyQuestManager::GetRandomDailyQuests(int amount) {
    // A generator of its own, so the day's draw neither moves the match's draws nor changes
    // within a day for one seed: the run's seed and today's date.
    const auto day = static_cast<uint64_t>(Now().Ticks() / Engine::DateTime::TicksPerDay);
    Engine::Random generator(Mix(GetRuntime().GetRandom().InitialSeed() ^ Mix(day)));
    std::vector<std::pair<uint32_t, std::unique_ptr<DailyQuest>>> keyed;
    keyed.reserve(allDailyQuests.size());
    // Keys are drawn in pool order, so the order in BuildRandomPool is part of the result:
    // changing it changes the draw for a given seed and date.
    for (auto& q : allDailyQuests) keyed.emplace_back(generator.NextUInt(), std::move(q));
    // Sorting by random key shuffles the pool. The stable sort leaves equal keys in pool order, so
    // the outcome does not depend on how the library sorts.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    allDailyQuests.clear();
    for (auto& [key, q] : keyed) allDailyQuests.push_back(std::move(q));

    std::vector<DailyQuest*> taken;
    // Each pass takes the first quest whose kind is not taken yet. With the order match (Any),
    // match (Deathmatch), shots, frags and an amount of 3, the passes take match (Any), shots and
    // frags. Once every kind is taken, further passes add nothing.
    for (int i = 0; i < amount; ++i) {
        for (const auto& q : allDailyQuests) {
            const bool kindTaken = std::any_of(taken.begin(), taken.end(),
                                               [&](const DailyQuest* t) { return t->dailyQuestType == q->dailyQuestType; });
            if (!kindTaken) {
                taken.push_back(q.get());
                break;
            }
        }
    }
    // These pointers lead into allDailyQuests and hold only until the pool is rebuilt or cleared.
    return taken;
}

Engine::DateTime DailyQuestManager::Now() const { return startupTime ? *startupTime : GetRuntime().Clock().Now(); }

// Compares calendar dates, not elapsed time: a quest dated 23:50 is no longer today's at 00:10.
bool DailyQuestManager::IsToday(const Engine::DateTime& time) const { return time.Date() == Now().Date(); }

bool DailyQuestManager::CurrentDailyQuestsExists() const {
    return !currentDailyQuests.empty() && IsToday(currentDailyQuests.front()->StartTime);
}

// ---- Files ----

Engine::DataFolder* DailyQuestManager::Folder() const { return GetRuntime().GetSystem<Engine::DataFolder>(); }

bool DailyQuestManager::SaveDailyQuests(const std::vector<DailyQuest*>& dailyQuests, std::string_view fileName) const {
    const std::string file = FileOf(fileName);
    Engine::DataFolder* folder = Folder();
    if (!folder) {
        Engine::Debug::LogWarning("There is no data folder: the daily quests are kept in memory only (" + file + ")");
        return false;
    }
    // A failed write becomes a false result instead of an exception, so the game goes on with the
    // quests in memory.
    try {
        folder->WriteFileAtomically(file, XmlCallbackSerializer::Serialize(dailyQuests));
        return true;
    } catch (const std::exception& e) {
        Engine::Debug::LogError("The daily quests could not be written (" + file + "): " + e.what() +
                                "; they are written again at the next save");
        return false;
    }
}

DailyQuestManager::QuestList DailyQuestManager::LoadDailyQuests(std::string_view fileName) const {
    const std::string file = FileOf(fileName);
    Engine::DataFolder* folder = Folder();
    if (!folder) return {};
    std::optional<std::string> bytes;
    try {
        bytes = folder->ReadFile(file);
    } catch (const std::exception& e) {
        MoveAside(*folder, file, e.what());
        return {};
    }
    // No value means that the file does not exist, which is normal at a first launch, so nothing
    // is moved aside.
    if (!bytes) return {};
    try {
        // Only a DataError counts as damage here; any other exception passes on to the caller.
        return XmlCallbackSerializer().Deserialize(*bytes, file, GetRuntime().Clock().Zone());
    } catch (const Engine::DataError& e) {
        MoveAside(*folder, file, e.what());
        return {};
    }
}

// Catches a failed rename too, so LoadDailyQuests can still return an empty list and the start-up
// can choose quests anew.
void DailyQuestManager::MoveAside(Engine::DataFolder& folder, const std::string& file, const std::string& reason) const {
    const std::string aside = file + ".damaged";
    try {
        folder.RenameFile(file, aside);
        Engine::Debug::LogWarning("The daily quests file is damaged (" + reason + "); it was moved aside as " + aside);
    } catch (const std::exception& e) {
        Engine::Debug::LogError("The daily quests file is damaged (" + reason + ") and could not be moved aside (" +
                                e.what() + "); it will be replaced");
    }
}

void DailyQuestManager::SaveProgress() {
    if (!chosen) return;
    // Needed only until one write succeeds: the introductory list fixes the dates of the first
    // days. Progress on those quests goes into the day's file below, from which the next launch
    // that day restores it.
    if (startListUnsaved) {
        std::vector<DailyQuest*> start;
        for (const auto& q : startDailyQuests) start.push_back(q.get());
        startListUnsaved = !SaveDailyQuests(start, StartDailyQuestsName);
    }
    SaveDailyQuests(currentDailyQuests, DailyQuestsName);
}

// ---- Save points ----

void DailyQuestManager::Listen() {
    EventManager::OnMatchFinished.AddListener({this, &DailyQuestManager::OnMatchFinished});
    EventManager::OnMatchLeft.AddListener({this, &DailyQuestManager::OnMatchLeft});
    EventManager::OnDailyQuestCompleted.AddListener({this, &DailyQuestManager::OnQuestCompleted});
    // The callback holds a bare this, so the handle is kept and StopListening must remove it
    // before the manager goes away.
    sceneListener = GetRuntime().AddSceneLoadedListener([this](Engine::Scene&) { SaveProgress(); });
}

void DailyQuestManager::StopListening() {
    EventManager::OnMatchFinished.RemoveListener({this, &DailyQuestManager::OnMatchFinished});
    EventManager::OnMatchLeft.RemoveListener({this, &DailyQuestManager::OnMatchLeft});
    EventManager::OnDailyQuestCompleted.RemoveListener({this, &DailyQuestManager::OnQuestCompleted});
    // A handle of 0 means that nothing is registered, which makes repeated calls harmless, as in
    // the first start-up, when Listen has not run yet.
    if (sceneListener) GetRuntime().RemoveSceneLoadedListener(sceneListener);
    sceneListener = 0;
}

void DailyQuestManager::OnMatchFinished(Room::Room*, Character::Character*) { SaveProgress(); }
void DailyQuestManager::OnMatchLeft(Room::Room*) { SaveProgress(); }
void DailyQuestManager::OnQuestCompleted(DailyQuest*) { SaveProgress(); }

THICKET_COMPONENT(DailyQuestManager)

}  // namespace Development::DailyQuests
