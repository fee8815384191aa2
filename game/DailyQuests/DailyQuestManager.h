#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "DailyQuests/DailyQuest.h"
#include "Events/Event.h"
#include "engine/core/SceneObject.h"

namespace Engine {
class DataFolder;
}
namespace Development::Room {
class Room;
}

namespace Development::DailyQuests {

// Chooses the day's quests once per run, starts them and keeps them on disk in the data folder.
// For the first three calendar days after the first launch the player gets fixed introductory
// quests, from then on three quests of different kinds drawn from a pool. One for the run: it
// survives scene loads, and the copy in every later menu scene stands down.
//
// Owns every quest it makes or reads; a quest that drops out of every list is destroyed, which
// removes its listeners. The lists are written at the first choice and at every save point:
// pause, resume and quit, the end of each match (after the quests' own resets), each
// completion and each scene load (the menu back after a match, with what the match's last
// frame counted), so a killed game loses at most the match it was in. A file that cannot be read
// as a list of quests is moved aside as "<name>.xml.damaged" and reads as an empty list; a
// write that fails is logged and done again at the next save point.
//
// For the menu: CurrentDailyQuests() (Description, CurrentValue, TargetValue, IsCompleted of
// each), and OnDailyQuestsChosen once the day's quests are in place (QuestsChosen() tells a
// panel made later).
class DailyQuestManager : public Engine::Component {
public:
    using QuestList = std::vector<std::unique_ptr<DailyQuest>>;

    static constexpr const char* DailyQuestsName = "CurrentDailyQuests";
    static constexpr const char* StartDailyQuestsName = "StartDailyQuests";
    static constexpr int RandomQuestsAmount = 3;

    static DailyQuestManager* Instance() { return instance.Get(); }

    // Set in the scene; the day's draw always takes RandomQuestsAmount.
    int DailyQuestsAmount = RandomQuestsAmount;
    Events::Event<> OnDailyQuestsChosen;

    ~DailyQuestManager() override;

    // The day's quests, in display order (empty until they are chosen at the first frame).
    const std::vector<DailyQuest*>& CurrentDailyQuests() const { return currentDailyQuests; }
    // The random pool, built anew at every start, and the introductory quests of days 1 to 3.
    const QuestList& AllDailyQuests() const { return allDailyQuests; }
    const QuestList& StartDailyQuests() const { return startDailyQuests; }
    bool QuestsChosen() const { return chosen; }

    // Writes the list as fileName + ".xml" in the data folder, replacing the file as a whole.
    // False (and logged) when it could not be written or there is no data folder.
    bool SaveDailyQuests(const std::vector<DailyQuest*>& dailyQuests, std::string_view fileName) const;
    // The list in fileName + ".xml", each quest restored (OnDeserialization); empty when the
    // file is missing, and when it is damaged (then it is moved aside).
    QuestList LoadDailyQuests(std::string_view fileName) const;
    // Up to `amount` quests of the pool of pairwise different kinds, in a seeded random order.
    std::vector<DailyQuest*> GetRandomDailyQuests(int amount);
    // Dates the quest `day` - 1 days after now (the same wall-clock time, with the offset in
    // force on that day) and appends it to the introductory quests.
    void AddStartDailyQuest(std::unique_ptr<DailyQuest> dailyQuest, int day);
    // Chooses and starts the day's quests (at the first frame).
    void LoadStartOrRandomDailyQuests();
    // True when the day's list is not empty and its first quest belongs to today.
    bool CurrentDailyQuestsExists() const;
    // A save point: writes the day's quests, and the introductory ones while their first write
    // has not succeeded.
    void SaveProgress();

    void VisitFields(Engine::FieldVisitor& v) override { v("DailyQuestsAmount", DailyQuestsAmount); }
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

private:
    void BuildRandomPool();
    void CreateStartDailyQuests();
    bool IsToday(const Engine::DateTime& time) const;
    // The clock's time; during the start-up the one moment it began, so every quest made then
    // carries the same time.
    Engine::DateTime Now() const;
    Engine::DataFolder* Folder() const;
    void MoveAside(Engine::DataFolder& folder, const std::string& file, const std::string& reason) const;
    void Listen();
    void StopListening();
    void OnMatchFinished(Room::Room* room, Character::Character* winner);
    void OnMatchLeft(Room::Room* room);
    void OnQuestCompleted(DailyQuest* quest);

    static inline Engine::Ref<DailyQuestManager> instance;
    QuestList allDailyQuests;
    QuestList startDailyQuests;
    QuestList storedDailyQuests;  // the day's quests read back from the file, when kept
    std::vector<DailyQuest*> currentDailyQuests;
    std::optional<Engine::DateTime> startupTime;
    bool chosen = false;
    uint64_t sceneListener = 0;  // the runtime's scene-loaded listener, while listening
    bool startListUnsaved = false;
    bool duplicate = false;
};

}  // namespace Development::DailyQuests
