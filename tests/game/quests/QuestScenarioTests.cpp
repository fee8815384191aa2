// Daily quests across real matches: the real menu scene, the canyon, the game's program, one
// data folder and a fixed clock, with restarts and a kill in between.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "DailyQuests/DailyQuestManager.h"
#include "DailyQuests/UpdateCaller.h"
#include "Managers/GameSystems.h"
#include "Managers/HeadlessMatch.h"
#include "engine/core/Runtime.h"
#include "engine/platform/XmlDocumentReader.h"
#include "engine/ui/UiSystem.h"
#include "support/TestSupport.h"

using namespace Development;
using nlohmann::json;

namespace {

constexpr const char* Now = "2026-12-24T18:30:00+03:00";

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The day's quests of the player's data folder: long ones of every counted kind, dated today,
// as a player on a later day might have them.
void SeedTodaysQuests(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    std::string quests;
    auto add = [&](const char* type, const char* name, const char* kind, const char* extra = "") {
        quests += std::string("  <DailyQuest xsi:type=\"") + type + "\">\n    <Name>" + name +
                  "</Name>\n    <Description>" + name + "</Description>\n    <TargetValue>100000</TargetValue>\n" +
                  "    <dailyQuestType>" + kind + "</dailyQuestType>\n    <questTimeType>Generally</questTimeType>\n" +
                  "    <CurrentValue>0</CurrentValue>\n    <StartTime>" + Now + "</StartTime>\n" + extra +
                  "  </DailyQuest>\n";
    };
    add("MakeFragsQuest", "MakeFrags", "MakeFrags");
    add("PlayMatchQuest", "PlayMatches", "PlayMatches", "    <RoomMode>Any</RoomMode>\n");
    add("ShotQuest", "ShotTask", "ShotsAmount");
    add("RunDistanceQuest", "RunDistance", "RunDistance");
    add("ReachLevelQuest", "ReachLevel", "ReachLevel");
    std::ofstream(folder / "CurrentDailyQuests.xml", std::ios::binary)
        << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ArrayOfDailyQuest xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n"
        << quests << "</ArrayOfDailyQuest>\n";
}

// Name -> current value, as written in the day's file (before any reading restores them).
std::map<std::string, float> StoredProgress(const std::filesystem::path& folder) {
    const Engine::XmlDocumentReader doc(ReadFile(folder / "CurrentDailyQuests.xml"), "CurrentDailyQuests.xml");
    std::map<std::string, float> progress;
    for (const auto& quest : doc.Root().Children("DailyQuest")) {
        std::string name;
        float value = -1;
        quest.ReadText("Name", name);
        quest.ReadFloat("CurrentValue", value);
        progress[name] = value;
    }
    return progress;
}

std::map<std::string, float> ReportedProgress(const json& report) {
    std::map<std::string, float> progress;
    for (const auto& q : report.at("quests")) progress[q.at("name").get<std::string>()] = q.at("current").get<float>();
    return progress;
}

json PlayerOf(const json& report) {
    for (const auto& c : report.at("characters"))
        if (c.at("isPlayer").get<bool>()) return c;
    return {};
}

json ReadReport(const std::filesystem::path& path) {
    std::ifstream file(path);
    return json::parse(file, nullptr, false);
}

// The game's program: one autoplayed headless Deathmatch on the folder, at the fixed time.
json PlayWithTheProgram(const std::filesystem::path& folder, int seed, const std::filesystem::path& report) {
    const std::string command = std::string(THICKET_BIN_DIR) + "/thicket --headless --autoplay --seconds 45 --bots 4 --seed " +
                                std::to_string(seed) + " --now " + Now + " --data-dir " + folder.string() +
                                " --report " + report.string() + " > /dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return ReadReport(report);
}

// Two matches on one data folder, restarted in between; the first process is killed the
// moment its match is over, before anything else could save.
TEST(QuestScenarioTest, TwoMatchesWithARestartAndAKillKeepTheProgressOfBoth) {
    Testing::TempDir temp;
    const auto folder = temp.Path() / "player";
    SeedTodaysQuests(folder);
    const auto firstReport = temp.Path() / "first.json";

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The first run, in a process of its own that is killed right after the match.
        Engine::RuntimeOptions options;
        options.dataDir = THICKET_SOURCE_DATA_DIR;
        options.seed = 9;  // a seed in which the autoplayed player makes a kill
        Engine::DateTime now;
        const Engine::TimeZone zone = Engine::TimeZone::Fixed(180);
        Engine::XmlText::ParseDateTime(Now, zone, now);
        options.clock = std::make_unique<Engine::FakeClock>(now, zone);
        Engine::Runtime runtime(std::move(options));
        Testing::InstallGame(runtime, folder);
        Managers::HeadlessMatchOptions match;
        match.Seconds = 45;
        match.NumberOfBots = 4;
        match.Autoplay = true;
        match.ReportPath = firstReport;
        Managers::HeadlessMatch::Run(runtime, match);
        ::kill(::getpid(), SIGKILL);
        ::_exit(3);  // not reached
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

    const json first = ReadReport(firstReport);
    ASSERT_FALSE(first.is_discarded());
    const auto afterFirst = StoredProgress(folder);
    EXPECT_EQ(afterFirst, ReportedProgress(first)) << "the killed run kept its match's progress";
    const int firstKills = PlayerOf(first).at("kills").get<int>();
    EXPECT_GE(firstKills, 1);
    EXPECT_FLOAT_EQ(afterFirst.at("MakeFrags"), static_cast<float>(firstKills));
    EXPECT_FLOAT_EQ(afterFirst.at("PlayMatches"), 1);
    EXPECT_GT(afterFirst.at("ShotTask"), 0);
    EXPECT_GT(afterFirst.at("RunDistance"), 0);
    // Counted over the day, the level quest counts the level-ups from level 1.
    const int firstLevelUps = PlayerOf(first).at("level").get<int>() - 1;
    EXPECT_FLOAT_EQ(afterFirst.at("ReachLevel"), static_cast<float>(firstLevelUps));

    // The restart: the game's own program on the same folder and day.
    const json second = PlayWithTheProgram(folder, 8, temp.Path() / "second.json");
    ASSERT_FALSE(second.is_discarded());
    const auto afterSecond = StoredProgress(folder);
    EXPECT_EQ(afterSecond, ReportedProgress(second));
    const int secondKills = PlayerOf(second).at("kills").get<int>();
    EXPECT_FLOAT_EQ(afterSecond.at("MakeFrags"), static_cast<float>(firstKills + secondKills)) << "the frags of both";
    EXPECT_FLOAT_EQ(afterSecond.at("PlayMatches"), 2) << "one per match";
    EXPECT_GT(afterSecond.at("ShotTask"), afterFirst.at("ShotTask"));
    EXPECT_GT(afterSecond.at("RunDistance"), afterFirst.at("RunDistance"));
    EXPECT_FLOAT_EQ(afterSecond.at("ReachLevel"),
                    static_cast<float>(firstLevelUps + PlayerOf(second).at("level").get<int>() - 1));
}

// The report of one seed on a fresh folder with a fixed clock is the same bytes every time,
// and names the first day's quests after the match.
TEST(QuestScenarioTest, TheReportOfAFixedClockRepeatsAndListsTheQuests) {
    Testing::TempDir a, b;
    const json one = PlayWithTheProgram(a.Path(), 7, a.Path() / "report.json");
    PlayWithTheProgram(b.Path(), 7, b.Path() / "report.json");
    EXPECT_EQ(ReadFile(a.Path() / "report.json"), ReadFile(b.Path() / "report.json"));
    EXPECT_EQ(ReadFile(a.Path() / "CurrentDailyQuests.xml"), ReadFile(b.Path() / "CurrentDailyQuests.xml"));
    EXPECT_EQ(ReadFile(a.Path() / "StartDailyQuests.xml"), ReadFile(b.Path() / "StartDailyQuests.xml"));
    ASSERT_FALSE(one.is_discarded());
    const auto& quests = one.at("quests");
    ASSERT_EQ(quests.size(), 3u);
    EXPECT_EQ(quests[0].at("name"), "ShotTask");
    EXPECT_EQ(quests[1].at("name"), "ReachLevel");
    EXPECT_EQ(quests[2].at("name"), "PlayMatches");
    EXPECT_EQ(quests[2].at("target").get<float>(), 2);
    EXPECT_EQ(quests[2].at("current").get<float>(), 1) << "this Deathmatch";
    EXPECT_FALSE(quests[2].at("completed").get<bool>());
    EXPECT_NE(ReadFile(a.Path() / "StartDailyQuests.xml").find("<StartTime>2026-12-26T18:30:00+03:00</StartTime>"),
              std::string::npos)
        << "the third day dated from the fixed clock";
}

struct ProgramRun {
    int status;
    std::string output;
};

ProgramRun RunThicket(const std::string& arguments) {
    const std::string command = std::string(THICKET_BIN_DIR) + "/thicket " + arguments + " 2>&1";
    ProgramRun r{-1, {}};
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) r.output.append(buffer, n);
        const int status = ::pclose(pipe);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return r;
}

// --now: a bad date-time is a bad command line; a good one dates the quests, in the zone of its
// offset, or without one in the machine's zone.
TEST(QuestScenarioTest, TheCommandLineSetsTheClock) {
    for (const char* bad : {"yesterday", "2026-13-01T10:00:00", "2026-12-24T18:30:00+25:00", "2026-12-24 18:30",
                            "0001-01-01T00:00:00"}) {
        const ProgramRun r = RunThicket(std::string("--headless --frames 2 --now '") + bad + "'");
        EXPECT_EQ(r.status, 2) << bad << ": " << r.output;
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << bad << ": " << r.output;
        EXPECT_NE(r.output.find("--now"), std::string::npos) << r.output;
    }
    {
        Testing::TempDir folder;
        const ProgramRun r = RunThicket("--headless --seconds 2 --bots 0 --data-dir " + folder.Path().string() + " --now " + Now);
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_NE(r.output.find("daily quests: ShotTask 0/10, ReachLevel 1/3, PlayMatches 1/2\n"), std::string::npos)
            << r.output;
    }
    struct Case {
        const char* environment;
        const char* now;
        const char* stored;  // the first quest's StartTime as written
    } cases[] = {
        {"TZ=UTC", "2026-12-24T18:30:00+03:00", "2026-12-24T18:30:00+03:00"},
        {"TZ=UTC", "2026-12-24T18:30:00.25Z", "2026-12-24T18:30:00.25+00:00"},
        {"TZ=Asia/Tokyo", "2026-12-24T18:30:00", "2026-12-24T18:30:00+09:00"},
        {"TZ=Europe/Berlin", "2026-07-01T09:00:00", "2026-07-01T09:00:00+02:00"},
    };
    for (const Case& c : cases) {
        Testing::TempDir folder;
        const std::string command = std::string(c.environment) + " " + THICKET_BIN_DIR +
                                    "/thicket --headless --seconds 1 --bots 0 --data-dir " + folder.Path().string() +
                                    " --now " + c.now + " > /dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const std::string stored = ReadFile(folder.Path() / "CurrentDailyQuests.xml");
        EXPECT_NE(stored.find(std::string("<StartTime>") + c.stored + "</StartTime>"), std::string::npos)
            << c.environment << " " << c.now << ":\n" << stored;
    }
}

// Two matches in one run: the menu scene is built again after each, and its copy of the quest
// object stands down; the one manager keeps the same quests and counts both matches.
TEST(QuestScenarioTest, OneManagerForTheWholeRun) {
    Testing::TempDir folder;
    Engine::RuntimeOptions options;
    options.dataDir = THICKET_SOURCE_DATA_DIR;
    options.seed = 3;
    options.clock = std::make_unique<Engine::FakeClock>(Engine::DateTime::FromCivil(2026, 12, 24, 18, 30, 0, 0, 180));
    Engine::Runtime runtime(std::move(options));
    Testing::InstallGame(runtime, folder.Path());
    Managers::HeadlessMatchOptions match;
    match.Seconds = 10;
    Managers::HeadlessMatch::Run(runtime, match);
    auto* manager = DailyQuests::DailyQuestManager::Instance();
    ASSERT_NE(manager, nullptr);
    const std::vector<DailyQuests::DailyQuest*> quests = manager->CurrentDailyQuests();
    Managers::HeadlessMatch::Run(runtime, match);
    runtime.RunFrames(2);
    EXPECT_EQ(runtime.FindObjectsOfType<DailyQuests::DailyQuestManager>(true).size(), 1u);
    EXPECT_EQ(runtime.FindObjectsOfType<DailyQuests::UpdateCaller>(true).size(), 1u);
    EXPECT_EQ(DailyQuests::DailyQuestManager::Instance(), manager);
    EXPECT_EQ(manager->CurrentDailyQuests(), quests);
    EXPECT_FLOAT_EQ(quests[2]->CurrentValue, 2) << "two Deathmatches played";
}

}  // namespace
