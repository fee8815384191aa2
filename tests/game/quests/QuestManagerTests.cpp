// The quest manager: which list a launch uses and which files it writes, by the calendar of
// launches; the stored bytes; damaged, partial and unknown files; save points and failed
// writes; the seeded draw.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "DailyQuests/DailyQuestManager.h"
#include "DailyQuests/PlayMatchQuest.h"
#include "DailyQuests/ReachLevelQuest.h"
#include "DailyQuests/ShotQuest.h"
#include "DailyQuests/UpdateCaller.h"
#include "DailyQuests/XmlCallbackSerializer.h"
#include "Events/EventManager.h"
#include "Room/DeathmatchRoom.h"
#include "engine/core/Random.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/platform/XmlDocumentReader.h"
#include "support/TestSupport.h"

using namespace Development;
using DailyQuests::DailyQuest;
using DailyQuests::DailyQuestManager;
using DailyQuests::DailyQuestType;
using Engine::DateTime;

namespace {

// Starts the quest manager again and again on a data folder with a fake clock, and checks which
// quests each run uses, what it writes and what it restores. A Launch builds a runtime, adds the
// manager and runs one frame, in which the quests are chosen. Destroying it saves nothing, so a
// later run finds only what the first frame or a save point has written. Between runs the tests
// read, compare or spoil the files directly, with ReadFile giving empty text for a file that
// cannot be opened. Clock, folder and seed are passed in, so that dates and draws can be repeated.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces the whole content, and binary mode keeps the bytes exactly as given. The stream is
// closed when the function returns, so a launch that follows reads the full text.
void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Identifies one version of a file: every replacing write makes a new file (a new inode).
std::optional<ino_t> Version(const std::filesystem::path& path) {
    struct stat s {};
    // A missing file gives no value, which differs from every inode, so the first creation of a
    // file counts as a write too.
    if (::stat(path.c_str(), &s) != 0) return std::nullopt;
    return s.st_ino;
}

// The machine's time zone set to a named one while alive.
class ZoneGuard {
public:
    // The old value is copied into a string before TZ is overwritten, because the text that getenv
    // points to may not survive setenv. The tzset call makes the C library take up the new zone.
    explicit ZoneGuard(const char* zone) {
        if (const char* old = std::getenv("TZ")) previous = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    // When TZ was not set before, the variable is removed again, so later tests find the
    // environment as it was.
    ~ZoneGuard() {
        if (previous)
            ::setenv("TZ", previous->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::optional<std::string> previous;
};

// One run of the game as far as the quests go: a runtime on the player's data folder with a
// fake clock, the quest object of the menu scene (manager and update caller), and its first
// frame. Destroying it ends the run as a kill would: nothing is saved on the way out.
struct Launch {
    Launch(const std::filesystem::path& folder, DateTime now, std::optional<Engine::TimeZone> zone = std::nullopt,
           uint64_t seed = 1)
        : t(THICKET_TEST_DATA_DIR, seed) {
        // The raw pointer is kept before ownership goes to the runtime, so that a test can advance
        // the clock while the run lives.
        auto owned = std::make_unique<Engine::FakeClock>(now, zone);
        clock = owned.get();
        t.runtime.SetClock(std::move(owned));
        // An empty path leaves the data folder out altogether, which gives a run that can keep its
        // quests only in memory.
        if (!folder.empty()) t.runtime.AddSystem<Engine::DataFolder>(folder);
        Engine::SceneObject& o = t.runtime.CreateObject("DailyQuests");
        o.AddComponent<DailyQuests::UpdateCaller>();
        manager = o.AddComponent<DailyQuestManager>();
        // The manager chooses the day's quests in this frame. Clock and data folder have to be in
        // place by then, since both decide the list.
        t.Frames(1);
    }
    const std::vector<DailyQuest*>& Current() const { return manager->CurrentDailyQuests(); }

    // The clock and the manager belong to this runtime; the two pointers below are valid only as
    // long as it is.
    Testing::TestRuntime t;
    Engine::FakeClock* clock = nullptr;
    DailyQuestManager* manager = nullptr;
};

// Minutes ahead of UTC, so 180 stands for +03:00.
constexpr int MoscowOffset = 180;
// A moment in December 2026 at the fixed offset, at 10:00 unless another hour is given. Day(2, 23,
// 59), for example, is one minute before the 3rd begins.
DateTime Day(int day, int hour = 10, int minute = 0) {
    return DateTime::FromCivil(2026, 12, day, hour, minute, 0, 0, MoscowOffset);
}

struct Expected {
    std::string type;
    float target;
};
using List = std::vector<Expected>;
// These lists go by the day counted from the first launch and not by the date: a player whose
// first launch is on the 2nd gets Day1 on that date.
const List Day1 = {{"ShotQuest", 10}, {"ReachLevelQuest", 3}, {"PlayMatchQuest", 2}};
const List Day2 = {{"RunDistanceQuest", 50}, {"ReachLevelQuest", 4}, {"PlayMatchQuest", 3}};
const List Day3 = {{"ReachLevelQuest", 5}, {"PlayMatchQuest", 4}, {"MakeFragsQuest", 4}};
// Being empty is the mark of a drawn day: ExpectList then checks the form of the draw, since the
// exact quests depend on the seed.
const List Random = {};  // three drawn from the pool

// The list as types and targets, or its drawn form checked.
void ExpectList(const std::vector<DailyQuest*>& current, const List& expected, const std::string& what) {
    if (!expected.empty()) {
        // A wrong size ends this helper at once, so the loop cannot index past the shorter list.
        // It returns only from the helper, and the calling test goes on.
        ASSERT_EQ(current.size(), expected.size()) << what;
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(current[i]->TypeName(), expected[i].type) << what << " #" << i;
            EXPECT_FLOAT_EQ(current[i]->TargetValue, expected[i].target) << what << " #" << i;
        }
        return;
    }
    ASSERT_EQ(current.size(), 3u) << what;
    // A set keeps each kind once, so a size of 3 for three quests means that none was drawn twice.
    // The coins kind exists as a class but must not turn up in a draw.
    std::set<DailyQuestType> kinds;
    for (const DailyQuest* q : current) kinds.insert(q->dailyQuestType);
    EXPECT_EQ(kinds.size(), 3u) << what << ": three different kinds";
    EXPECT_EQ(kinds.count(DailyQuestType::CollectCoins), 0u) << what;
}

// ---- Which list, which files ----

struct CalendarCase {
    const char* what;
    std::vector<DateTime> earlier;  // launches before this one (each a whole run, killed)
    DateTime now;
    List expected;
    // These two tell whether the launch under test replaced the file itself. A launch that merely
    // reads its lists has false for both.
    bool startWritten;
    bool currentWritten;
    const char* zone = nullptr;  // the machine's zone, when it matters
};

void PrintTo(const CalendarCase& c, std::ostream* out) { *out << c.what; }

class CalendarTable : public ::testing::TestWithParam<CalendarCase> {};

TEST_P(CalendarTable, TheLaunchesDecideTheListAndTheFilesWritten) {
    const CalendarCase& c = GetParam();
    // Declared before the launches, so the zone stays set until they are all gone.
    // TimeZone::System is asked only after the guard has changed TZ and so gives the named zone.
    // Rows without a zone leave the machine's setting alone.
    std::optional<ZoneGuard> zoneGuard;
    std::optional<Engine::TimeZone> zone;
    if (c.zone) {
        zoneGuard.emplace(c.zone);
        zone = Engine::TimeZone::System();
    }
    Testing::TempDir folder;
    // Each earlier run is destroyed at the end of its loop step, before the next one starts. None
    // of them reaches a save point, so the files hold just what their first frames wrote.
    for (const DateTime& when : c.earlier) Launch run(folder.Path(), when, zone);
    const auto start = folder.Path() / "StartDailyQuests.xml";
    const auto current = folder.Path() / "CurrentDailyQuests.xml";
    // Taken after the earlier runs and before the launch under test, so that only the writes of
    // that launch show as a difference.
    const auto startBefore = Version(start), currentBefore = Version(current);

    Launch run(folder.Path(), c.now, zone);
    ExpectList(run.Current(), c.expected, c.what);
    // On the second day, for example, the introductory file keeps its inode while the day's file
    // gets a new one, which makes this comparison false and the next one true.
    EXPECT_EQ(Version(start) != startBefore, c.startWritten) << c.what;
    EXPECT_EQ(Version(current) != currentBefore, c.currentWritten) << c.what;
    // What is on disk is what the run uses.
    const auto stored = DailyQuests::XmlCallbackSerializer().Deserialize(ReadFile(current), "CurrentDailyQuests.xml",
                                                                         run.clock->Zone());
    ASSERT_EQ(stored.size(), run.Current().size()) << c.what;
    for (size_t i = 0; i < stored.size(); ++i) {
        EXPECT_EQ(stored[i]->TypeName(), run.Current()[i]->TypeName()) << c.what;
        // Dates are compared without the time of day. This also covers a row such as the skipped
        // second day, where the list must carry the date of this launch and not the one on which
        // the introduction would have reached it.
        EXPECT_EQ(stored[i]->StartTime.Date(), c.now.Date()) << c.what << ": today's quests";
    }
    // Three fixed days of three quests each make nine, and they stay loaded even on days whose
    // list is drawn.
    EXPECT_EQ(run.manager->StartDailyQuests().size(), 9u);
}

// Days are counted by date and not in spans of 24 hours: Day(3, 0, 1) is only 38 hours and one
// minute after Day(1), yet it is the third day. The rows launched twice show that a repeat on the
// same date writes nothing, for a fixed list as well as for a drawn one.
INSTANTIATE_TEST_SUITE_P(
    Launches, CalendarTable,
    ::testing::Values(
        CalendarCase{"the first launch", {}, Day(1), Day1, true, true},
        CalendarCase{"again on the first day", {Day(1)}, Day(1, 22), Day1, false, false},
        CalendarCase{"the second day", {Day(1)}, Day(2, 9), Day2, false, true},
        CalendarCase{"the second day, launched twice", {Day(1), Day(2, 8)}, Day(2, 23, 59), Day2, false, false},
        CalendarCase{"the third day", {Day(1), Day(2)}, Day(3, 0, 1), Day3, false, true},
        CalendarCase{"the third day, skipping the second", {Day(1)}, Day(3), Day3, false, true},
        CalendarCase{"the fourth day", {Day(1), Day(2), Day(3)}, Day(4), Random, false, true},
        CalendarCase{"a first return on the fifth day", {Day(1)}, Day(5), Random, false, true},
        CalendarCase{"the fifth day, launched twice", {Day(1), Day(5, 7)}, Day(5, 20), Random, false, false},
        // The second day begins the night clocks go forward (Berlin, 29 March 2026): its quests
        // keep that day's date although the first launch was at +01:00.
        CalendarCase{"the second day after a spring clock change",
                     {DateTime::FromCivil(2026, 3, 28, 23, 30, 0, 0, 60)},
                     DateTime::FromCivil(2026, 3, 29, 23, 45, 0, 0, 120), Day2, false, true, "Europe/Berlin"},
        CalendarCase{"the second day after an autumn clock change",
                     {DateTime::FromCivil(2026, 10, 24, 0, 15, 0, 0, 120)},
                     DateTime::FromCivil(2026, 10, 25, 0, 20, 0, 0, 60), Day2, false, true, "Europe/Berlin"}),
    [](const ::testing::TestParamInfo<CalendarCase>& info) { return "Case" + std::to_string(info.index); });

TEST(DailyQuestManagerTest, ARunPastMidnightKeepsItsQuestsUntilTheNextLaunch) {
    Testing::TempDir folder;
    {
        Launch run(folder.Path(), Day(1, 23, 59));
        ExpectList(run.Current(), Day1, "before midnight");
        // Progress of 4 out of 10, so that a list chosen again after midnight would also show by
        // its value.
        run.Current()[0]->IncreaseCurrentValue(4);
        // Takes the clock from 23:59 past midnight. The frames that follow give the manager the
        // chance to choose again, which it must not do while the run lasts.
        run.clock->Advance(120);
        run.t.Frames(10);
        ExpectList(run.Current(), Day1, "after midnight");
        run.t.runtime.NotifyPause(true);  // a save point after midnight
    }
    const auto stored = DailyQuests::XmlCallbackSerializer().Deserialize(
        ReadFile(folder.Path() / "CurrentDailyQuests.xml"), "CurrentDailyQuests.xml", Engine::TimeZone::Fixed(MoscowOffset));
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_FLOAT_EQ(stored[0]->CurrentValue, 4);
    // The save after midnight must not stamp the list with the new date. If it did, the next
    // launch would find quests dated the 2nd and could take them for that day's own.
    EXPECT_EQ(stored[0]->StartTime.Day(), 1) << "still the first day's quests";
    // A new launch five minutes into the 2nd is enough to get the second list, although the first
    // launch was only six minutes earlier by the clock.
    Launch next(folder.Path(), Day(2, 0, 5));
    ExpectList(next.Current(), Day2, "the next launch");
}

// ---- Progress across launches and save points ----

TEST(DailyQuestManagerTest, ASecondLaunchOnTheSameDayKeepsProgressButAnUnfinishedLevelQuestStartsAgain) {
    Testing::TempDir folder;
    {
        Launch run(folder.Path(), Day(1));
        run.Current()[0]->IncreaseCurrentValue(7);     // shots
        run.Current()[1]->IncreaseCurrentValue(1);     // reach level: 2 of 3
        run.Current()[2]->IncreaseCurrentValue(1);     // matches
        run.t.runtime.NotifyPause(true);
    }
    Launch again(folder.Path(), Day(1, 15));
    ASSERT_EQ(again.Current().size(), 3u);
    EXPECT_FLOAT_EQ(again.Current()[0]->CurrentValue, 7);
    // Stored as 2 of 3, which is unfinished, so reading it puts it back to 1. The other two quests
    // keep their 7 and 1.
    EXPECT_FLOAT_EQ(again.Current()[1]->CurrentValue, 1);
    EXPECT_FLOAT_EQ(again.Current()[2]->CurrentValue, 1);
}

// Every save point writes the day's progress at once, so a process killed right after it
// loses nothing: pause, resume, quit, the end of a match and a completion.
TEST(DailyQuestManagerTest, EverySavePointWritesTheProgress) {
    // Each act brings a running launch to one save point, and shots is the value that the next
    // launch must then find for the first quest.
    struct SavePoint {
        const char* what;
        std::function<void(Launch&)> act;
        float shots;
    };
    const SavePoint points[] = {
        {"pause", [](Launch& r) { r.t.runtime.NotifyPause(true); }, 3},
        {"resume", [](Launch& r) { r.t.runtime.NotifyPause(false); }, 3},
        {"quit", [](Launch& r) { r.t.runtime.Quit(); }, 3},
        {"leaving a match",
         [](Launch& r) {
             // Launch adds no preference store, and the room needs one to count the games played,
             // so it is added first. It shares the folder of the quests.
             r.t.runtime.AddSystem<Engine::PreferenceStore>(r.t.runtime.GetSystem<Engine::DataFolder>()->Root());
             auto* room = r.t.runtime.CreateObject("Room").AddComponent<Room::DeathmatchRoom>();
             Events::EventManager::OnMatchLeft.Invoke(room);
         },
         3},
        {"a completion", [](Launch& r) { r.Current()[0]->IncreaseCurrentValue(7); }, 10},
    };
    for (const SavePoint& p : points) {
        Testing::TempDir folder;
        {
            Launch run(folder.Path(), Day(1));
            // Leaves the quest at 3 of 10. In the completion row act adds 7 more, and 3 + 7 = 10
            // completes it, so there the completion itself has to cause the save.
            run.Current()[0]->IncreaseCurrentValue(3);
            run.t.Frames(5);
            // The day's file exists since the first frame and must still hold the 0 of that
            // moment. If the 3 were already written, the check after the next launch would say
            // nothing about the save point.
            const auto before = DailyQuests::XmlCallbackSerializer().Deserialize(
                ReadFile(folder.Path() / "CurrentDailyQuests.xml"), "CurrentDailyQuests.xml", run.clock->Zone());
            EXPECT_FLOAT_EQ(before[0]->CurrentValue, 0) << p.what << ": nothing written between save points";
            p.act(run);
        }
        // On the same date, so the stored list is taken up again and its value can be compared.
        Launch again(folder.Path(), Day(1, 12));
        ASSERT_EQ(again.Current().size(), 3u);
        EXPECT_FLOAT_EQ(again.Current()[0]->CurrentValue, p.shots) << p.what;
    }
}

// The end of a match is saved after the quests' own resets: a killed game finds the level
// quest back at 1 and the match counted.
TEST(DailyQuestManagerTest, TheSaveAtTheEndOfAMatchComesAfterTheResets) {
    Testing::TempDir folder;
    {
        Launch run(folder.Path(), Day(1));
        run.t.runtime.AddSystem<Engine::PreferenceStore>(folder.Path());
        run.Current()[1]->IncreaseCurrentValue(1);  // level 2 of 3 in this match
        auto* room = run.t.runtime.CreateObject("Room").AddComponent<Room::DeathmatchRoom>();
        // Finishing and leaving both come before the process ends, and the matches quest must
        // count them as one match.
        room->FinishMatch();
        Events::EventManager::OnMatchLeft.Invoke(room);
    }
    // The values as written, before any reading restores them.
    const Engine::XmlDocumentReader stored(ReadFile(folder.Path() / "CurrentDailyQuests.xml"), "CurrentDailyQuests.xml");
    // Read as plain XML because Deserialize would itself put an unfinished level quest back to 1,
    // and so hide a save made before the reset. The quests stand in list order: shots, level,
    // matches.
    const auto quests = stored.Root().Children("DailyQuest");
    ASSERT_EQ(quests.size(), 3u);
    // Both start at 0, a value that neither of the checks below accepts.
    float level = 0, matches = 0;
    quests[1].ReadFloat("CurrentValue", level);
    quests[2].ReadFloat("CurrentValue", matches);
    EXPECT_FLOAT_EQ(level, 1) << "reset before the save";
    EXPECT_FLOAT_EQ(matches, 1) << "one Deathmatch played";
}

TEST(DailyQuestManagerTest, AFailedWriteIsLoggedAndDoneAtTheNextSavePoint) {
    Testing::TempDir temp;
    // Where the data folder should be stands a file: nothing can be written into it.
    const auto folder = temp.Path() / "thicket";
    // A plain file in the folder's place blocks the writes whatever rights the test runs with,
    // which taking away permissions would not do for an administrator.
    WriteFile(folder, "in the way");
    {
        Testing::LogCapture log;
        // Starting must succeed although nothing can be written: both failures are logged, and the
        // quests chosen stay usable in memory.
        Launch run(folder, Day(1));
        EXPECT_TRUE(log.Contains("The daily quests could not be written (StartDailyQuests.xml)"));
        EXPECT_TRUE(log.Contains("The daily quests could not be written (CurrentDailyQuests.xml)"));
        ExpectList(run.Current(), Day1, "kept in memory");
        run.Current()[0]->IncreaseCurrentValue(2);
        run.t.runtime.NotifyPause(true);
        // One failure from the launch and one from the pause make two, so the pause has really
        // tried again.
        EXPECT_EQ(log.Count("The daily quests could not be written (CurrentDailyQuests.xml)"), 2u);

        std::filesystem::remove(folder);  // the way is clear at the next save point
        // This save point has two files to write, the day's list and also the introductory one,
        // which could not be stored at the launch. The next run below checks both.
        run.t.runtime.NotifyPause(false);
    }
    Launch again(folder, Day(1, 12));
    ASSERT_EQ(again.Current().size(), 3u);
    // Gathered while no write was possible, so the 2 can only come from the list kept in memory
    // and written at the resume.
    EXPECT_FLOAT_EQ(again.Current()[0]->CurrentValue, 2);
    EXPECT_EQ(again.manager->StartDailyQuests().size(), 9u);
    EXPECT_EQ(again.manager->StartDailyQuests()[0]->StartTime.Day(), 1) << "the introductory list of the first launch";
}

TEST(DailyQuestManagerTest, WithoutADataFolderTheQuestsLiveInMemory) {
    Testing::LogCapture log;
    // The empty path makes Launch leave out the data folder.
    Launch run({}, Day(1));
    ExpectList(run.Current(), Day1, "no folder");
    EXPECT_TRUE(log.Contains("There is no data folder"));
    // A save point with nowhere to write has to pass without ending the run.
    run.t.runtime.NotifyPause(true);
}

// What the menu's quest panel reads: nothing before the first frame, then the day's quests
// with their texts and values, announced once.
TEST(DailyQuestManagerTest, ThePanelIsToldOnceWhenTheDaysQuestsAreChosen) {
    Testing::TempDir folder;
    // Built by hand and not with Launch, whose constructor already runs the first frame. Here the
    // state before that frame is checked, and the listener has to be on before the choice is
    // announced.
    Testing::TestRuntime t;
    t.runtime.SetClock(std::make_unique<Engine::FakeClock>(Day(1)));
    t.runtime.AddSystem<Engine::DataFolder>(folder.Path());
    Engine::SceneObject& o = t.runtime.CreateObject("DailyQuests");
    o.AddComponent<DailyQuests::UpdateCaller>();
    auto* manager = o.AddComponent<DailyQuestManager>();
    // The instance is known as soon as the component is added, before a frame has run and before
    // there are quests to show.
    EXPECT_EQ(DailyQuestManager::Instance(), manager);
    EXPECT_FALSE(manager->QuestsChosen());
    EXPECT_TRUE(manager->CurrentDailyQuests().empty());
    std::vector<std::string> shown;
    int told = 0;
    // The list is read inside the callback, so the test also fails if the announcement comes
    // before the quests are in place.
    manager->OnDailyQuestsChosen.AddListener([&] {
        ++told;
        for (const DailyQuest* q : manager->CurrentDailyQuests())
            shown.push_back(q->Description + " " + std::to_string(static_cast<int>(q->CurrentValue)) + "/" +
                            std::to_string(static_cast<int>(q->TargetValue)));
    });
    // The choice needs one frame. The further two would bring told to 3 if the announcement were
    // repeated in each frame.
    t.Frames(3);
    EXPECT_TRUE(manager->QuestsChosen());
    EXPECT_EQ(told, 1);
    // The level quest shows 1/3 on a new list because it starts at the level a match begins with,
    // while the other two start at 0.
    EXPECT_EQ(shown, (std::vector<std::string>{"Сделать выстрелы 0/10", "Достигнуть уровня 1/3", "Сыграть матчи 0/2"}));
}

// ---- Damaged files ----

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    // Changes the first match only. Text without a match comes back as it was, so a row whose
    // pattern no longer fits the stored form leaves the file sound and fails if it expected
    // damage.
    const size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

struct DamageCase {
    const char* what;
    std::function<std::string(const std::string&)> damage;  // from the good day-1 list
    bool damaged;
};

void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.what; }

class DamagedCurrentFile : public ::testing::TestWithParam<DamageCase> {};

// The day's file spoilt in one way or another, on the first day with progress in it: a
// damaged one is moved aside (never overwritten) and the day's quests are chosen anew; a
// sound one keeps its progress.
TEST_P(DamagedCurrentFile, IsMovedAsideAndReadsAsNoQuests) {
    const DamageCase& c = GetParam();
    Testing::TempDir folder;
    { Launch first(folder.Path(), Day(1)); }
    const auto path = folder.Path() / "CurrentDailyQuests.xml";
    // The first zero belongs to the shots quest at the head of the list. With 6 stored there, a
    // file that was wrongly accepted would show 6 below instead of the 0 of a newly chosen list.
    const std::string good = Replaced(ReadFile(path), "<CurrentValue>0</CurrentValue>", "<CurrentValue>6</CurrentValue>");
    const std::string bad = c.damage(good);
    WriteFile(path, bad);

    // Begins after the first launch has ended, so the log holds only what the run on the changed
    // file says.
    Testing::LogCapture log;
    Launch run(folder.Path(), Day(1, 12));
    ExpectList(run.Current(), Day1, c.what);
    const auto aside = folder.Path() / "CurrentDailyQuests.xml.damaged";
    if (c.damaged) {
        EXPECT_TRUE(log.Contains("The daily quests file is damaged")) << c.what;
        // Compared with the changed text and not with the good one, so the file moved aside must
        // be kept to the byte, even when it is empty or cut off.
        EXPECT_EQ(ReadFile(aside), bad) << c.what << ": kept as it was";
        EXPECT_FLOAT_EQ(run.Current()[0]->CurrentValue, 0) << c.what;
    } else {
        EXPECT_FALSE(std::filesystem::exists(aside)) << c.what;
        EXPECT_FALSE(log.Contains("damaged")) << c.what;
    }
    EXPECT_TRUE(std::filesystem::exists(path)) << c.what << ": the day's list is written again";
}

// One bad quest is enough to reject the whole file: the room mode belongs to the third quest, yet
// the progress of the first is given up as well. The last three rows are read as sound, since the
// class in xsi:type decides the kind and an element that is not known is passed over.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedCurrentFile,
    ::testing::Values(
        DamageCase{"not XML", [](const std::string&) { return std::string("\x01\x02 not a quest list"); }, true},
        DamageCase{"empty", [](const std::string&) { return std::string(); }, true},
        DamageCase{"cut off half way", [](const std::string& s) { return s.substr(0, s.size() / 2); }, true},
        DamageCase{"another root", [](const std::string& s) { return Replaced(Replaced(s, "<ArrayOfDailyQuest", "<ArrayOfQuest"), "</ArrayOfDailyQuest>", "</ArrayOfQuest>"); }, true},
        DamageCase{"two roots", [](const std::string& s) { return s + "<ArrayOfDailyQuest />\n"; }, true},
        DamageCase{"an unknown class", [](const std::string& s) { return Replaced(s, "xsi:type=\"ShotQuest\"", "xsi:type=\"SwimQuest\""); }, true},
        DamageCase{"no class", [](const std::string& s) { return Replaced(s, " xsi:type=\"ShotQuest\"", ""); }, true},
        DamageCase{"a target that is not a number", [](const std::string& s) { return Replaced(s, "<TargetValue>10</TargetValue>", "<TargetValue>NaN</TargetValue>"); }, true},
        DamageCase{"a target of 0", [](const std::string& s) { return Replaced(s, "<TargetValue>10</TargetValue>", "<TargetValue>0</TargetValue>"); }, true},
        DamageCase{"a target below 0", [](const std::string& s) { return Replaced(s, "<TargetValue>10</TargetValue>", "<TargetValue>-5</TargetValue>"); }, true},
        DamageCase{"no target", [](const std::string& s) { return Replaced(s, "<TargetValue>10</TargetValue>", ""); }, true},
        DamageCase{"an infinite value", [](const std::string& s) { return Replaced(s, "<CurrentValue>6</CurrentValue>", "<CurrentValue>INF</CurrentValue>"); }, true},
        DamageCase{"a value in words", [](const std::string& s) { return Replaced(s, "<CurrentValue>6</CurrentValue>", "<CurrentValue>six</CurrentValue>"); }, true},
        DamageCase{"an unknown time type", [](const std::string& s) { return Replaced(s, "<questTimeType>Generally</questTimeType>", "<questTimeType>Weekly</questTimeType>"); }, true},
        DamageCase{"an unknown room mode", [](const std::string& s) { return Replaced(s, "<RoomMode>Deathmatch</RoomMode>", "<RoomMode>Tag</RoomMode>"); }, true},
        DamageCase{"a broken date", [](const std::string& s) { return Replaced(s, "2026-12-01T", "2026-13-01T"); }, true},
        DamageCase{"sound, as written", [](const std::string& s) { return s; }, false},
        DamageCase{"a lying kind element (the class decides)", [](const std::string& s) { return Replaced(s, "<dailyQuestType>ShotsAmount</dailyQuestType>", "<dailyQuestType>MakeFrags</dailyQuestType>"); }, false},
        DamageCase{"an unknown element, skipped", [](const std::string& s) { return Replaced(s, "<Name>ShotTask</Name>", "<Name>ShotTask</Name><Colour>red</Colour>"); }, false}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return "Case" + std::to_string(info.index); });

TEST(DailyQuestManagerTest, StoredValuesAreBroughtInsideTheirRange) {
    Testing::TempDir folder;
    { Launch first(folder.Path(), Day(1)); }
    const auto path = folder.Path() / "CurrentDailyQuests.xml";
    std::string bytes = ReadFile(path);
    // The order of these replacements matters, since each changes the first match it finds. Once
    // the shots quest no longer holds 0, the second search for 0 reaches the matches quest, the
    // third in the list.
    bytes = Replaced(bytes, "<CurrentValue>0</CurrentValue>", "<CurrentValue>99</CurrentValue>");   // shots
    bytes = Replaced(bytes, "<CurrentValue>1</CurrentValue>", "<CurrentValue>1.5</CurrentValue>");  // level
    bytes = Replaced(bytes, "<CurrentValue>0</CurrentValue>", "<CurrentValue>-3</CurrentValue>");   // matches
    WriteFile(path, bytes);
    Launch run(folder.Path(), Day(1, 12));
    // A value out of range is corrected and the file kept, unlike a target out of range, which
    // makes the file count as damaged. 99 becomes 10, and that completes the quest.
    EXPECT_FLOAT_EQ(run.Current()[0]->CurrentValue, 10) << "at most the target";
    EXPECT_TRUE(run.Current()[0]->IsCompleted());
    EXPECT_FLOAT_EQ(run.Current()[1]->CurrentValue, 1) << "an unfinished level quest starts at 1";
    EXPECT_FLOAT_EQ(run.Current()[2]->CurrentValue, 0) << "never below 0";
}

// A damaged introductory file is moved aside and the introductory quests are made again from
// this launch, but the day's list on disk is sound and keeps its progress.
TEST(DailyQuestManagerTest, ADamagedIntroductoryFileLeavesTheDaysProgressAlone) {
    Testing::TempDir folder;
    {
        // The first launch is on the 2nd, so the introduction starts there and the day's list is
        // Day1.
        Launch first(folder.Path(), Day(2));
        first.Current()[0]->IncreaseCurrentValue(5);
        first.t.runtime.NotifyPause(true);
    }
    const auto start = folder.Path() / "StartDailyQuests.xml";
    // Nine quests take far more than 300 bytes, so the text ends without its closing root element.
    WriteFile(start, ReadFile(start).substr(0, 300));
    Testing::LogCapture log;
    Launch run(folder.Path(), Day(2, 18));
    EXPECT_TRUE(log.Contains("StartDailyQuests.xml"));
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "StartDailyQuests.xml.damaged"));
    ExpectList(run.Current(), Day1, "the day's list as it was");
    // Would be 0 if the damage to the introductory file had made the manager choose the day's
    // quests anew.
    EXPECT_FLOAT_EQ(run.Current()[0]->CurrentValue, 5);
    EXPECT_EQ(run.manager->StartDailyQuests().size(), 9u);
    EXPECT_EQ(run.manager->StartDailyQuests()[0]->StartTime.Day(), 2) << "made again from this launch";
}

// ---- The stored bytes ----

// The first launch's two files, byte for byte; each reads back and writes out to the same bytes.
TEST(DailyQuestManagerTest, TheFilesHoldTheStoredFormByteForByte) {
    Testing::TempDir folder;
    {
        Launch run(folder.Path(), DateTime::FromCivil(2026, 12, 1, 13, 45, 12, 1234567, MoscowOffset));
        // A fraction, so that the written form of a value that is not whole is covered. 2.75 is
        // exact in binary, which keeps rounding out of the comparison.
        run.Current()[0]->IncreaseCurrentValue(2.75f);
        run.t.runtime.NotifyPause(true);
    }
    for (const char* name : {"StartDailyQuests.xml", "CurrentDailyQuests.xml"}) {
        const std::string bytes = ReadFile(folder.Path() / name);
        // The expected files are part of the test data, so a change to the stored form shows here
        // even when reading and writing still agree with each other.
        EXPECT_EQ(bytes, ReadFile(std::filesystem::path(THICKET_TEST_DATA_DIR) / "quests" / name)) << name;
        const auto quests = DailyQuests::XmlCallbackSerializer().Deserialize(bytes, name, Engine::TimeZone::Fixed(MoscowOffset));
        // Serialize takes plain pointers. The quests stay owned by the list above, which lives
        // until the end of this loop step.
        std::vector<DailyQuest*> list;
        for (const auto& q : quests) list.push_back(q.get());
        EXPECT_EQ(DailyQuests::XmlCallbackSerializer::Serialize(list), bytes) << name;
    }
}

// ---- The draw ----

TEST(DailyQuestManagerTest, TheDrawIsThreeKindsWithAtMostOnePlayMatchesAndRepeatsForOneSeed) {
    // Holds each seed's draw as an ordered list of texts; equal draws fall together, so the size
    // is the number of different ones.
    std::set<std::vector<std::string>> draws;
    for (uint64_t seed = 1; seed <= 60; ++seed) {
        std::vector<std::string> first;
        for (int launch = 0; launch < 2; ++launch) {
            // A fresh folder on the fourth day each time: the draw of that seed and that day.
            Testing::TempDir fresh;
            { Launch intro(fresh.Path(), Day(1), std::nullopt, seed); }
            // The second launch is at 10:00 and not 9:00, so the draw may depend on the seed and
            // the day but not on the hour.
            Launch run(fresh.Path(), Day(4, 9 + launch), std::nullopt, seed);
            ExpectList(run.Current(), Random, "seed " + std::to_string(seed));
            int playMatches = 0;
            std::vector<std::string> drawn;
            for (const DailyQuest* q : run.Current()) {
                playMatches += q->dailyQuestType == DailyQuestType::PlayMatches;
                drawn.push_back(std::string(q->TypeName()) + ":" + q->Description);
                // Match quests for different room modes are of one class, so the mode is added to
                // keep such draws apart.
                if (auto* match = dynamic_cast<const DailyQuests::PlayMatchQuest*>(q))
                    drawn.back() += fmt::format(":{}", static_cast<int>(match->RoomMode));
            }
            EXPECT_LE(playMatches, 1) << "seed " << seed;
            if (launch == 0)
                first = drawn;
            else
                EXPECT_EQ(drawn, first) << "seed " << seed << ": the same seed and day, the same quests";
            // The run's own generator is where it would be without the draw.
            Engine::Random reference(seed);
            // A new generator with the same seed has given no number yet. Equal next numbers
            // therefore mean that choosing the quests took none from the run's generator, and
            // other users of it get the same sequence on a day with a draw as on a day without.
            EXPECT_EQ(run.t.runtime.GetRandom().NextUInt(), reference.NextUInt()) << "seed " << seed;
        }
        draws.insert(first);
    }
    // A loose bound for 60 seeds. It is there to catch a draw that ignores the seed, not to
    // measure how evenly the quests are spread.
    EXPECT_GT(draws.size(), 10u) << "seeds give different draws";
}

}  // namespace
