#pragma once
#include <string>

namespace App {

// A few readable lines about a headless match, from its JSON report: the mode and time, one
// line per character (the player marked), the reward and the profile after it, and the daily quests.
std::string FormatMatchSummary(const std::string& reportJson);
// Whether the report's reward reached the disk.
bool RewardSaved(const std::string& reportJson);

}  // namespace App
