// Balance tuned from outside, through the shipped program: a settings file or the same file
// served over HTTP on 127.0.0.1 is in force for the whole headless match.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "LocalHttpServer.h"
#include "support/TestSupport.h"

namespace {

struct ProgramRun {
    int status = -1;
    std::string output;  // stdout and stderr
    std::string report;  // the report's bytes
};

// One seeded, autoplayed Deathmatch on a fresh data folder; `settings` is the --remote-settings
// argument (empty: none).
ProgramRun PlayMatch(const std::string& settings) {
    Testing::TempDir folder;
    const auto report = folder.Path() / "report.json";
    std::string command = "timeout 120 " + std::string(THICKET_BIN_DIR) +
                          "/thicket --headless --seed 11 --seconds 45 --autoplay --data-dir " +
                          (folder.Path() / "data").string() + " --report " + report.string();
    if (!settings.empty()) command += " --remote-settings " + settings;
    command += " 2>&1";
    ProgramRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 512> buffer{};
    while (fgets(buffer.data(), buffer.size(), pipe)) run.output += buffer.data();
    const int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream file(report, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    run.report = bytes.str();
    return run;
}

int TotalKills(const std::string& report) {
    const auto json = nlohmann::json::parse(report, nullptr, false);
    if (json.is_discarded()) return -1;
    int kills = 0;
    for (const auto& c : json["characters"]) kills += c["kills"].get<int>();
    return kills;
}

std::string EveryWeaponsDamage(int damage) {
    std::string json = "{";
    for (const char* prefix : {"BigBoy", "Coach", "Crossbow", "RocketLauncher", "Tesla", "TommyGun", "Wesson"})
        json += std::string(json.size() > 1 ? ", " : "") + "\"" + prefix + "Damage\": " + std::to_string(damage);
    return json + "}";
}

TEST(RemoteSettingsProgramTest, DamageOfAThousandFromAFileOrOverHttpKillsMoreAndTheMatchDoesNotDependOnTheNetwork) {
    Testing::TempDir dir;
    const auto file = dir.Path() / "settings.json";
    const std::string document = EveryWeaponsDamage(1000);
    std::ofstream(file) << document;
    // A slow server: it answers after the first frames of the match would have passed.
    LocalHttpServer server([&](const LocalHttpServer::Request&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        LocalHttpServer::Reply reply;
        reply.Body = document;
        return reply;
    });

    const ProgramRun plain = PlayMatch("");
    const ProgramRun fromFile = PlayMatch(file.string());
    const ProgramRun overHttp = PlayMatch(server.Url("/settings.json"));
    for (const ProgramRun* run : {&plain, &fromFile, &overHttp}) ASSERT_EQ(run->status, 0) << run->output;

    EXPECT_GT(TotalKills(fromFile.report), TotalKills(plain.report)) << fromFile.output;
    EXPECT_EQ(overHttp.report, fromFile.report) << "the same values give the same match, whatever the source's pace";
    EXPECT_EQ(server.Requests().size(), 1u);
    // The run says which values it uses.
    for (const ProgramRun* run : {&fromFile, &overHttp}) {
        EXPECT_NE(run->output.find("remote settings"), std::string::npos) << run->output;
        EXPECT_NE(run->output.find("CrossbowDamage=1000"), std::string::npos) << run->output;
    }
    EXPECT_EQ(plain.output.find("remote settings"), std::string::npos) << plain.output;
}

// Settings that are refused leave the match exactly as the defaults make it, and say so.
TEST(RemoteSettingsProgramTest, ANamedPipeOrValuesOutOfRangeGiveAWarningAndTheDefaults) {
    Testing::TempDir dir;
    const auto pipe = dir.Path() / "settings.json";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const auto zero = dir.Path() / "zero.json";
    std::ofstream(zero) << EveryWeaponsDamage(0);
    const auto huge = dir.Path() / "huge.json";
    std::ofstream(huge) << R"({"MovementSpeed": 1e30, "CrossbowProjectileSpeed": -3, "WessonBulletsInHolder": 0})";

    const ProgramRun plain = PlayMatch("");
    ASSERT_EQ(plain.status, 0) << plain.output;
    struct Case {
        std::string settings;
        std::vector<std::string> warned;
    };
    const Case cases[] = {
        {pipe.string(), {"not a regular file", "the match uses the balance defaults"}},
        {zero.string(), {"'CrossbowDamage' = 0 is outside", "'WessonDamage' = 0 is outside"}},
        {huge.string(),
         {"'MovementSpeed' = 1e+30 is outside", "'CrossbowProjectileSpeed' = -3 is outside",
          "'WessonBulletsInHolder' = 0 is outside"}},
    };
    for (const Case& c : cases) {
        const ProgramRun run = PlayMatch(c.settings);
        ASSERT_EQ(run.status, 0) << c.settings << ": " << run.output;  // a pipe no longer hangs start-up
        for (const std::string& text : c.warned) EXPECT_NE(run.output.find(text), std::string::npos) << run.output;
        EXPECT_EQ(run.report, plain.report) << c.settings;
    }
}

}  // namespace
