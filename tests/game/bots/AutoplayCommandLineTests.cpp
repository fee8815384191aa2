// `thicket --headless --autoplay`: the player's character plays the match by itself.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "support/TestSupport.h"

namespace {

using nlohmann::json;

// The report of a headless Deathmatch run by the game's own program.
json PlayFromTheCommandLine(const std::string& arguments) {
    Testing::TempDir folder;
    const auto report = folder.Path() / "report.json";
    // Everything but `arguments` is the same for each call: seed 5, 90 seconds and 3 bots. The
    // program's own output is discarded, so the report file is the only result.
    const std::string command = std::string(THICKET_BIN_DIR) + "/thicket --headless --seed 5 --seconds 90 --bots 3 " + arguments +
                                " --data-dir " + folder.Path().string() + " --report " + report.string() + " > /dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream file(report);
    // With exceptions off, a missing or broken report parses to a discarded value, which the test
    // asserts on before it reads any field.
    return json::parse(file, nullptr, false);
}

TEST(AutoplayCommandLineTest, ThePlayerFightsOnlyWhenAutoplayed) {
    const json idle = PlayFromTheCommandLine("");
    const json played = PlayFromTheCommandLine("--autoplay");
    ASSERT_FALSE(idle.is_discarded());
    ASSERT_FALSE(played.is_discarded());
    // The comparisons below read entry 0, so it must be the player in both reports.
    ASSERT_TRUE(idle["characters"][0]["isPlayer"].get<bool>());
    ASSERT_TRUE(played["characters"][0]["isPlayer"].get<bool>());
    EXPECT_EQ(idle["characters"][0]["kills"], 0) << "nobody works the idle player's sticks";
    EXPECT_GE(played["characters"][0]["kills"].get<int>(), 1);
    EXPECT_GT(played["reward"]["coins"].get<int>(), idle["reward"]["coins"].get<int>());
}

}  // namespace
