#pragma once
#include <string>
#include <vector>

namespace Engine {

// How the simulated advertising network behaves (configuration, "ads.simulation" in
// Services.json). Times are unscaled seconds.
struct AdsSimulationSettings {
    double InitializeSeconds = 0.5;
    // A load takes this long, plus or minus up to the jitter (drawn uniformly).
    double LoadLatencySeconds = 1.5;
    double LoadLatencyJitterSeconds = 0.5;
    // Chance that a load is filled; an unfilled load fails with one of the codes (drawn).
    float FillRate = 0.9f;
    std::vector<int> LoadFailureCodes = {204};
    // Chance that showing a ready advertisement fails, and the codes then reported.
    float DisplayFailureRate = 0.0f;
    std::vector<int> DisplayFailureCodes = {-5201};
    // Length of the advertisement: the reward is granted when it has played this long.
    double AdDurationSeconds = 15;
    // In a window, the close button appears this long after the start (0: at once).
    double CloseButtonDelaySeconds = 0;
    std::string RewardLabel = "reward";
    int RewardAmount = 1;
};

}  // namespace Engine
