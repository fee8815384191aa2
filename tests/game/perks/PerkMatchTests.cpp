// Perks in whole matches played by the game's own program: `thicket --headless --autoplay`
// takes the player's offers as a player would, bots take theirs, and the report lists them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

#include "support/TestSupport.h"

namespace {

using nlohmann::json;

std::string PlayFromTheCommandLine(const std::string& arguments) {
    Testing::TempDir folder;
    const auto report = folder.Path() / "report.json";
    const std::string command = std::string(THICKET_BIN_DIR) + "/thicket --headless " + arguments + " --data-dir " +
                                folder.Path().string() + " --report " + report.string() + " > /dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream file(report);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(PerkMatchTest, AnAutoplayedDeathmatchHoldsOnePerkPerLevelGainedAndReportsThemTheSameEveryTime) {
    const std::string arguments = "--seed 7 --seconds 120 --autoplay";
    const std::string text = PlayFromTheCommandLine(arguments);
    EXPECT_EQ(PlayFromTheCommandLine(arguments), text) << "one seed, the same bytes";
    const json report = json::parse(text, nullptr, false);
    ASSERT_FALSE(report.is_discarded()) << text;
    const std::set<std::string> offered{"Increase Speed",           "Increase health",     "Increase damage",
                                        "Increase projectile range", "Reduce reload speed", "Additional ammo"};
    int levelled = 0;
    for (const json& c : report["characters"]) {
        SCOPED_TRACE(c.dump());
        const int level = c["level"];
        ASSERT_TRUE(c["perks"].is_array());
        const auto perks = static_cast<int>(c["perks"].size());
        int healthPerks = 0;
        for (const json& perk : c["perks"]) {
            EXPECT_TRUE(offered.count(perk.get<std::string>())) << perk;
            healthPerks += perk == "Increase health" ? 1 : 0;
        }
        if (level > 1) ++levelled;
        if (c["isPlayer"].get<bool>()) {
            // The player presses a card a moment after each offer opens; an offer opened in the
            // last moment (or while it lay dead) may still be waiting at the end.
            EXPECT_GE(perks, 1) << "the autoplayed player took its perks";
            EXPECT_LE(perks, level - 1);
            EXPECT_GE(perks, level - 2);
        } else {
            EXPECT_EQ(perks, level - 1);
        }
        EXPECT_EQ(c["maxHealth"].get<int>(), 100 + 20 * (level - 1) + 20 * healthPerks);
    }
    EXPECT_GE(levelled, 4) << "a two-minute match levels most of its fighters";
}

}  // namespace
