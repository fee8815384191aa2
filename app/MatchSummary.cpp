/*
 * Reads the JSON report of a headless match to build the console summary and to tell whether the
 * reward was saved. Both public functions parse the text themselves but share one test, so the
 * printed NOT SAVED and the program's exit status agree. Malformed JSON, a missing required key or
 * a value of the wrong type throws a nlohmann exception to the caller.
 */
#include "app/MatchSummary.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

namespace App {

namespace {
bool SavedIn(const nlohmann::json& report) {
    const auto& reward = report.at("reward");
    // A report without the key counts as saved; only an explicit false means a loss.
    return !reward.contains("saved") || reward.at("saved").get<bool>();
}
}  // namespace

bool RewardSaved(const std::string& reportJson) { return SavedIn(nlohmann::json::parse(reportJson)); }

std::string FormatMatchSummary(const std::string& reportJson) {
    const nlohmann::json report = nlohmann::json::parse(reportJson);
    std::string out = fmt::format("thicket: {} with seed {}: {:.1f} simulated seconds, {} frames\n",
                                  report.at("mode").get<std::string>(), report.at("seed").get<uint64_t>(),
                                  report.at("simulatedSeconds").get<double>(), report.at("frames").get<int64_t>());
    // The two leading blanks stand over the player mark and the space after it in the rows below.
    // Widths are minimums, so a nickname over 14 characters shifts the rest of its row.
    out += fmt::format("  {:<14}{:<11}{:<11}{:>6}{:>7}{:>7}{:>6}{:>9}\n", "nickname", "character", "weapon", "kills",
                       "deaths", "score", "level", "health");
    for (const auto& c : report.at("characters")) {
        const std::string weapon = c.at("weapon").is_string() ? c.at("weapon").get<std::string>() : "-";
        const std::string health = c.at("isDead").get<bool>()
                                       ? std::string("dead")
                                       : fmt::format("{}/{}", c.at("health").get<int>(), c.at("maxHealth").get<int>());
        out += fmt::format("{} {:<14}{:<11}{:<11}{:>6}{:>7}{:>7}{:>6}{:>9}\n", c.at("isPlayer").get<bool>() ? '>' : ' ',
                           c.at("nickname").get<std::string>(), c.at("character").get<std::string>(), weapon,
                           c.at("kills").get<int>(), c.at("deaths").get<int>(), c.at("score").get<int>(),
                           c.at("level").get<int>(), health);
    }
    const auto& reward = report.at("reward");
    const auto& profile = report.at("profile");
    out += fmt::format("  reward: {} coins, {} exp", reward.at("coins").get<int>(), reward.at("exp").get<int>());
    // This return also leaves out the profile totals and the quests.
    if (!SavedIn(report)) return out + ", NOT SAVED: the saved data could not be written\n";
    if (profile.contains("softCoins"))
        out += fmt::format("; profile now {} coins, {} gems, {} exp, level {}", profile.at("softCoins").get<int64_t>(),
                           profile.at("hardCoins").get<int64_t>(), profile.at("exp").get<int64_t>(),
                           profile.at("level").get<int>());
    out += "\n";
    if (report.contains("quests") && !report.at("quests").empty()) {
        out += "  daily quests:";
        // The first quest follows a blank and later ones a comma, and {:g} drops needless
        // decimals, as in: daily quests: A 1/3, B 2/2 (done).
        const char* separator = " ";
        for (const auto& q : report.at("quests")) {
            out += fmt::format("{}{} {:g}/{:g}{}", separator, q.at("name").get<std::string>(), q.at("current").get<double>(),
                               q.at("target").get<double>(), q.at("completed").get<bool>() ? " (done)" : "");
            separator = ", ";
        }
        out += "\n";
    }
    return out;
}

}  // namespace App
