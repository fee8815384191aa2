// The thicket program's command line, run as a separate process.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

struct Result {
    int status = -1;
    std::string output;  // stdout and stderr together
};

Result RunThicket(const std::string& arguments) {
    const std::string command = std::string(THICKET_BIN_DIR) + "/thicket " + arguments + " 2>&1";
    Result r;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    std::array<char, 512> buffer{};
    while (fgets(buffer.data(), buffer.size(), pipe)) r.output += buffer.data();
    const int raw = pclose(pipe);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

size_t Lines(const std::string& s) {
    size_t n = 0;
    for (char c : s) n += c == '\n';
    return n;
}

TEST(CommandLineTest, BadCommandLinesGetOneLineAndStatusTwo) {
    for (const char* args : {"--bogus", "--seed", "--frames", "--frames -3", "--seed abc", "--frames 5 --seconds 2"}) {
        const Result r = RunThicket(args);
        EXPECT_EQ(r.status, 2) << args << ": " << r.output;
        EXPECT_EQ(Lines(r.output), 1u) << args << ": " << r.output;
    }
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
    const Result seconds = RunThicket("--headless --seconds 2");
    EXPECT_NE(seconds.output.find("120 frames"), std::string::npos) << seconds.output;
}

TEST(CommandLineTest, AnUnknownSceneFails) {
    const Result r = RunThicket("--headless --scene NoSuchScene --frames 2");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("NoSuchScene"), std::string::npos) << r.output;
}

}  // namespace
