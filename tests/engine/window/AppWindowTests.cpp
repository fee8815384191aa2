// The program's windowed command line: screenshots of frame N, and the refusals.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>
#include <string>
#include <sys/wait.h>

#include "support/TestSupport.h"

namespace {

struct Result {
    int status = -1;
    std::string output;
};

// Runs the program through the shell with stderr folded into the output, on a data folder of
// its own (never the player's, which another running game may hold).
Result RunThicket(const std::string& arguments, const std::string& environment = "") {
    const Testing::TempDir data;
    const std::string command = environment + " " THICKET_BIN_DIR "/thicket --data-dir '" + data.Path().string() + "' " +
                                arguments + " 2>&1";
    Result r;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) r.output += buffer;
    const int status = pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

}  // namespace

TEST(AppWindow, ScreenshotWritesAPngOfTheAskedFrame) {
    Testing::TempDir dir;
    const auto file = dir.Path() / "frame.png";
    const Result r = RunThicket("--screenshot '" + file.string() + "' --frames 5");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("frame 5 written"), std::string::npos) << r.output;
    std::ifstream in(file, std::ios::binary);
    char signature[8] = {};
    in.read(signature, 8);
    EXPECT_EQ(std::string(signature, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

TEST(AppWindow, WithoutADisplayTheWindowedRunSaysSoInOneLine) {
    const Result r = RunThicket("--frames 2", "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
    EXPECT_EQ(r.status, 1) << r.output;
    // SDL's own probing may print first; our message is its own single line.
    EXPECT_NE(r.output.find("thicket: cannot open a window"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("use --headless"), std::string::npos) << r.output;
}

TEST(AppWindow, ScreenshotOptionsAreCheckedLikeEveryOther) {
    struct Case {
        const char* arguments;
        const char* message;
    } cases[] = {
        {"--headless --screenshot out.png", "excludes"},
        {"--screenshot", "--screenshot"},
        {"--screenshot out.png --frames 0", "--frames"},
    };
    for (const auto& c : cases) {
        const Result r = RunThicket(c.arguments);
        EXPECT_EQ(r.status, 2) << c.arguments << ": " << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
    }
    const Result bad = RunThicket("--screenshot /nonexistent-folder/x.png --frames 1");
    EXPECT_EQ(bad.status, 1) << bad.output;
    EXPECT_NE(bad.output.find("could not be written"), std::string::npos) << bad.output;
}

// SIGTERM to the game in its window closes it as closing the window does: status 0 and the
// saved data as a clean quit leaves it (every key there, the store closed: no log left beside it).
TEST(AppWindow, SigtermClosesTheGameAsClosingItsWindowDoes) {
    Testing::TempDir clean, signalled;
    const std::string program = THICKET_BIN_DIR "/thicket --data-dir '";
    const int quit = std::system((program + clean.Path().string() + "' --frames 120 > /dev/null 2>&1").c_str());
    ASSERT_TRUE(WIFEXITED(quit) && WEXITSTATUS(quit) == 0);

    // The signal goes once the menu has written its first files (a loaded machine may take many
    // seconds to get there), so it lands in the running game, not in its start-up.
    const std::string folder = signalled.Path().string();
    const std::string command = fmt::format(
        "{0}{1}' > /dev/null 2>&1 & pid=$!; for i in $(seq 1200); do [ -e '{1}/CurrentDailyQuests.xml' ] && "
        "[ -e '{1}/attribution.json' ] && break; sleep 0.1; done; sleep 0.5; kill -TERM $pid; wait $pid",
        program, folder);
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 0) << "the shell's wait gives the game's own status";

    const auto names = [](const std::filesystem::path& folder) {
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path().filename());
        std::sort(files.begin(), files.end());
        return files;
    };
    EXPECT_EQ(names(signalled.Path()), names(clean.Path()));
    for (const auto& name : names(signalled.Path())) EXPECT_EQ(name.find("-wal"), std::string::npos) << name;
}
