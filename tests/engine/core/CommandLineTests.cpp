// The thicket program's command line, run as a separate process.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <unistd.h>

#include <array>
#include <filesystem>
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/platform/PreferenceStore.h"

namespace {

// Runs the built thicket binary through a shell and judges it from outside, by its exit status and
// what it prints. Most tests go through RunThicket, which gives each run a fresh data folder,
// joins both output streams and hands back a Result; the shared-folder test starts its process by
// hand. The statuses expected are 0 for a run that worked, 1 for one that failed after a
// well-formed command line, and 2 for a refused command line. A status of -1 means the process
// could not be started or did not exit normally.
struct Result {
    int status = -1;
    std::string output;  // stdout and stderr together
};

// Every run gets a data folder of its own: the player's store admits one game at a time.
Result RunThicket(const std::string& arguments) {
    // Counts the runs within this process; the process id in the folder name keeps test programs
    // running side by side apart.
    static int run = 0;
    const std::string folder = std::filesystem::temp_directory_path().string() + "/thicket-cli-" +
                               std::to_string(getpid()) + "-" + std::to_string(run++);
    // The folder goes first, so an argument's own --data-dir is the one that counts.
    const std::string command =
        std::string(THICKET_BIN_DIR) + "/thicket --data-dir " + folder + " " + arguments + " 2>&1";
    Result r;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    // fgets takes at most 511 characters at a time, so a longer line arrives in pieces that are
    // joined again in the output.
    std::array<char, 512> buffer{};
    while (fgets(buffer.data(), buffer.size(), pipe)) r.output += buffer.data();
    // pclose waits for the command and returns a wait status, not an exit code, so it has to be
    // unpacked before it can be compared with 0, 1 or 2.
    const int raw = pclose(pipe);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    // With an error code remove_all does not throw, and a folder that was never created is no
    // error.
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return r;
}

// Counts line ends, not pieces of text: "a\nb" gives 1, and a message without its final newline
// gives 0.
size_t Lines(const std::string& s) {
    size_t n = 0;
    for (char c : s) n += c == '\n';
    return n;
}

TEST(CommandLineTest, BadCommandLinesGetOneLineAndStatusTwo) {
    // RunThicket puts the arguments last, so a bare "--seed" or "--frames" really has no value
    // after it.
    for (const char* args : {"--bogus", "--seed", "--frames", "--frames -3", "--seed abc", "--frames 5 --seconds 2",
                             "--network sometimes"}) {
        const Result r = RunThicket(args);
        EXPECT_EQ(r.status, 2) << args << ": " << r.output;
        EXPECT_EQ(Lines(r.output), 1u) << args << ": " << r.output;
    }
}

// Values outside what an option takes are told apart from values that are no number at all, in
// one short line: no wrapped seeds, no matches of 35 frames for "nan", no centuries of play.
TEST(CommandLineTest, BadValuesAreNamedInAShortLine) {
    struct Case {
        const char* args;
        const char* said;
    };
    // The frame limit is the day limit at 60 frames a second: 86400 * 60 = 5184000. The largest
    // seed is 2^64 - 1. The quoted '' passes through the shell and reaches the program as an empty
    // argument.
    for (const Case c : {Case{"--seconds abc", "expected a positive number of seconds, not a number, got 'abc'"},
                         Case{"--seconds nan", "expected a positive, finite number of seconds, got 'nan'"},
                         Case{"--seconds inf", "finite number of seconds"},
                         Case{"--seconds 0", "positive, finite number of seconds"},
                         Case{"--seconds 1e12", "at most 86400 seconds (a day), got '1e12'"},
                         Case{"--frames abc", "expected a whole number of frames, got 'abc'"},
                         Case{"--frames 0", "expected 1 to 5184000 frames"},
                         Case{"--frames 1e9", "expected a whole number of frames"},
                         Case{"--seed -1", "expected a whole number from 0 to 18446744073709551615, got '-1'"},
                         Case{"--seed 99999999999999999999", "from 0 to 18446744073709551615"},
                         Case{"--seed 1.5", "from 0 to 18446744073709551615"},
                         Case{"--bots many", "expected a whole number of bots"},
                         Case{"--headless --report ''", "--report: expected a path, got an empty one"},
                         Case{"--data-dir ''", "--data-dir: expected a path, got an empty one"}}) {
        const Result r = RunThicket(std::string("--headless ") + c.args);
        EXPECT_EQ(r.status, 2) << c.args << ": " << r.output;
        EXPECT_EQ(Lines(r.output), 1u) << c.args << ": " << r.output;
        EXPECT_NE(r.output.find(c.said), std::string::npos) << c.args << ": " << r.output;
        EXPECT_LT(r.output.size(), 160u) << c.args << ": " << r.output;
    }
    // The upper bound itself must be accepted and printed back unchanged.
    const Result top = RunThicket("--headless --seed 18446744073709551615 --frames 2 --scene MenuScene");
    EXPECT_EQ(top.status, 0) << top.output;
    EXPECT_NE(top.output.find("seed 18446744073709551615"), std::string::npos) << top.output;
}

TEST(CommandLineTest, HelpListsTheOptions) {
    const Result r = RunThicket("--help");
    EXPECT_EQ(r.status, 0);
    for (const char* option : {"--headless", "--seed", "--frames", "--seconds", "--scene", "--data-dir"})
        EXPECT_NE(r.output.find(option), std::string::npos) << option;
}

TEST(CommandLineTest, AHeadlessRunSaysWhatItDid) {
    const Result r = RunThicket("--headless --seed 7 --frames 30 --scene MenuScene");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("30 frames"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("seed 7"), std::string::npos) << r.output;
    // Two seconds make 120 frames because a headless run counts 60 frames to the second.
    const Result seconds = RunThicket("--headless --seconds 2 --scene MenuScene");
    EXPECT_NE(seconds.output.find("120 frames"), std::string::npos) << seconds.output;
}

// Without --scene a headless run plays a match from the start screen and back, and the report
// is the JSON of the match with the asked-for number of bots.
TEST(CommandLineTest, AHeadlessMatchPrintsItsSummaryAndWritesItsReport) {
    // Kept outside the run's data folder, which RunThicket deletes before it returns.
    const std::filesystem::path report =
        std::filesystem::temp_directory_path() / ("thicket-cli-report-" + std::to_string(getpid()) + ".json");
    // The mode is written in mixed case here, yet the summary and the report both give it in lower
    // case.
    const Result r = RunThicket("--headless --mode DeathMatch --seed 3 --seconds 3 --bots 2 --report " + report.string());
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("deathmatch with seed 3"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("reward:"), std::string::npos) << r.output;
    std::FILE* file = std::fopen(report.c_str(), "r");
    ASSERT_NE(file, nullptr);
    std::string text;
    // The character is held in an int so that EOF stays distinct from every byte value.
    for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
    std::fclose(file);
    // Removed before parsing, so a report that does not parse, which throws, leaves no file
    // behind.
    std::filesystem::remove(report);
    const auto json = nlohmann::json::parse(text);
    EXPECT_EQ(json["mode"], "deathmatch");
    EXPECT_EQ(json["characters"].size(), 3u);  // the player and two bots
    EXPECT_EQ(json["seed"], 3);
}

TEST(CommandLineTest, MatchOptionsNeedAHeadlessRun) {
    // The third case does have --headless: there it is the mode's name that is refused.
    for (const char* args : {"--mode deathmatch", "--report r.json", "--headless --mode capture", "--bots -1"}) {
        const Result r = RunThicket(args);
        EXPECT_EQ(r.status, 2) << args << ": " << r.output;
    }
}

TEST(CommandLineTest, TwoGamesOnOneDataFolderAreRefusedClearly) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("thicket-cli-shared-" + std::to_string(getpid()));
    {
        // Lives until the end of the block, so the folder is released before it is removed below.
        Engine::PreferenceStore running(folder);  // another game holds this folder
        const std::string second =
            std::string(THICKET_BIN_DIR) + "/thicket --headless --frames 1 --data-dir " + folder.string() + " 2>&1";
        FILE* pipe = popen(second.c_str(), "r");
        std::string out;
        std::array<char, 512> buffer{};
        while (pipe && fgets(buffer.data(), buffer.size(), pipe)) out += buffer.data();
        // A pipe that did not open leaves -1, which WIFEXITED does not take for a normal exit, so
        // it cannot pass for the expected status 1.
        const int raw = pipe ? pclose(pipe) : -1;
        EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 1) << out;
        EXPECT_NE(out.find("in use by another running game"), std::string::npos) << out;
        EXPECT_EQ(Lines(out), 1u) << out;
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

TEST(CommandLineTest, AnUnknownSceneFails) {
    // The command line is well formed and only the scene is missing, hence status 1 and not 2.
    const Result r = RunThicket("--headless --scene NoSuchScene --frames 2");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("NoSuchScene"), std::string::npos) << r.output;
}

}  // namespace
