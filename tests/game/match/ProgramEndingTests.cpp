// How the shipped program ends a headless match: a reward the disk refused is a failure that
// says so, a quit signal leaves the match as the player would, and saved counters outside their
// range do not break the next match.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sqlite3.h>

#include <array>
#include <chrono>
#include <climits>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/PreferenceStore.h"
#include "support/TestSupport.h"

extern char** environ;

namespace {

using nlohmann::json;

struct Ended {
    int status = -1;
    std::string output;
    json report;
};

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A seeded autoplayed Deathmatch on `folder`, to its end.
Ended Play(const std::filesystem::path& folder, const std::string& extra = "") {
    const auto report = folder / "report.json";
    const std::string command = std::string(THICKET_BIN_DIR) + "/thicket --headless --seed 3 --seconds 20 --autoplay --bots 3 --data-dir " +
                                (folder / "data").string() + " --report " + report.string() + " " + extra + " 2>&1";
    Ended e;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return e;
    std::array<char, 512> buffer{};
    while (fgets(buffer.data(), buffer.size(), pipe)) e.output += buffer.data();
    const int raw = pclose(pipe);
    e.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    e.report = json::parse(ReadFile(report), nullptr, false);
    return e;
}

int Stored(const std::filesystem::path& folder, const char* key, int fallback) {
    Engine::PreferenceStore store(folder / "data");
    return store.GetInt(key, fallback);
}

// The disk refuses the reward: another program holds the store's write lock all along.
TEST(ProgramEndingTest, ARewardTheDiskRefusedIsSaidOnTheSummaryInTheReportAndByTheExitStatus) {
    Testing::TempDir folder;
    const Ended first = Play(folder.Path());
    ASSERT_EQ(first.status, 0) << first.output;
    ASSERT_TRUE(first.report["reward"]["saved"].get<bool>());
    const int coins = Stored(folder.Path(), "SoftCoins", 500);

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((folder.Path() / "data" / "preferences.sqlite3").c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    const Ended refused = Play(folder.Path());
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    EXPECT_EQ(refused.status, 1) << refused.output;
    ASSERT_FALSE(refused.report.is_discarded()) << refused.output;
    EXPECT_FALSE(refused.report["reward"]["saved"].get<bool>());
    EXPECT_GT(refused.report["reward"]["coins"].get<int>(), 0);
    EXPECT_NE(refused.output.find("NOT SAVED"), std::string::npos) << refused.output;
    EXPECT_EQ(refused.output.find("profile now"), std::string::npos) << "no unsaved values shown as the profile";
    EXPECT_EQ(Stored(folder.Path(), "SoftCoins", 500), coins);
}

// SIGTERM or SIGINT in the middle of a long match: it is left there as the player would leave
// it, with the reward saved and the report written, and the program ends with status 0.
TEST(ProgramEndingTest, AQuitSignalLeavesTheMatchPaysAndWritesTheReport) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        Testing::TempDir folder;
        const auto report = folder.Path() / "report.json";
        const std::string program = std::string(THICKET_BIN_DIR) + "/thicket";
        const std::string data = (folder.Path() / "data").string(), reportPath = report.string();
        // A day, the longest match the command line takes: a whole hour now plays in about a second.
        std::vector<std::string> args{program,  "--headless", "--seed",   "4",      "--seconds", "86400", "--autoplay",
                                      "--bots", "3",          "--data-dir", data,   "--report",  reportPath};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, program.c_str(), &quiet, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&quiet);
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // well inside the match
        ASSERT_EQ(::kill(pid, signal), 0);
        int raw = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        pid_t done = 0;
        while ((done = waitpid(pid, &raw, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (done == 0) {
            ::kill(pid, SIGKILL);
            waitpid(pid, &raw, 0);
            FAIL() << "the program did not end after the signal";
        }
        ASSERT_TRUE(WIFEXITED(raw)) << "killed by the signal instead of ending";
        EXPECT_EQ(WEXITSTATUS(raw), 0);
        const json written = json::parse(ReadFile(report), nullptr, false);
        ASSERT_FALSE(written.is_discarded());
        // Wherever the signal found it (a loaded machine may still be in the menu), the match ends early.
        EXPECT_LT(written["simulatedSeconds"].get<double>(), 86400.0);
        EXPECT_TRUE(written["reward"]["saved"].get<bool>());
        EXPECT_EQ(written["events"]["OnMatchLeft"], 1);
        const int coins = written["profile"]["softCoins"].get<int>();
        EXPECT_EQ(Stored(folder.Path(), "SoftCoins", -1), coins);
        EXPECT_EQ(coins, 500 + written["reward"]["coins"].get<int>());
    }
}

// A store holding a count of games at the top of the int range, negative coins and a frame rate
// the game does not know: the match is played and paid, the count stays at the top, the coins
// and the rate read as their defaults, and each is warned about once.
TEST(ProgramEndingTest, SavedCountersOutsideTheirRangeReadAsDefaultsAndSaturate) {
    Testing::TempDir folder;
    {
        Engine::PreferenceStore store(folder.Path() / "data");
        store.SetInt("CountOfGames", INT_MAX);
        store.SetInt("SoftCoins", -2147483647);
        store.SetInt("HardCoins", -5);
        store.SetInt("FrameRateSetting", 45);
        ASSERT_TRUE(store.Save());
    }
    const Ended e = Play(folder.Path());
    ASSERT_EQ(e.status, 0) << e.output;
    const auto count = [&](const std::string& text) {
        size_t n = 0;
        for (size_t at = e.output.find(text); at != std::string::npos; at = e.output.find(text, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("the saved 'SoftCoins' holds -2147483647"), 1u) << e.output;
    EXPECT_EQ(count("the saved 'HardCoins' holds -5"), 1u) << e.output;
    EXPECT_EQ(count("the saved 'FrameRateSetting' holds 45"), 1u) << e.output;
    EXPECT_EQ(Stored(folder.Path(), "CountOfGames", 0), INT_MAX);
    EXPECT_EQ(e.report["profile"]["softCoins"].get<int>(), 500 + e.report["reward"]["coins"].get<int>());
    EXPECT_EQ(e.report["profile"]["hardCoins"].get<int>(), 10);
}

}  // namespace
