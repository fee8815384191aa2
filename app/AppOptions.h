#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/DateTime.h"

namespace App {

// What the command line asked for.
struct AppOptions {
    // The longest run asked for: a day of simulated time (in fixed 1/60 s frames).
    static constexpr double MaxSeconds = 86400;
    static constexpr long long MaxFrames = 86400LL * 60;

    bool headless = false;
    uint64_t seed = 0;
    bool seedGiven = false;
    std::optional<int> frames;
    std::optional<double> seconds;
    std::string scene = "MenuScene";
    bool sceneGiven = false;
    std::string dataDir;  // the player's data folder; empty: the default place
    // Windowed only: write this frame as a PNG and exit. The frame is --frames N (default 1),
    // or the frame at --seconds S; frames then advance by a fixed 1/60 s as fast as they can
    // be drawn, so the same command gives the same picture.
    std::string screenshot;
    // A path or http(s) URL of the remote settings; nothing: the configured source.
    std::optional<std::string> remoteSettings;
    // "auto", "online" or "offline": overrides the network reachability check.
    std::optional<std::string> network;
    // Headless only: the match to play ("deathmatch" or "battleroyale"). A headless run without
    // --scene plays a Deathmatch too; with --scene it only runs that scene.
    std::optional<std::string> mode;
    // Headless match only: where the JSON report goes.
    std::string report;
    // The number of bots in the match (default: the arena's, 7).
    std::optional<int> bots;
    // The player's character plays every match by itself through its sticks (in a window: a demo).
    bool autoplay = false;
    // An ISO date-time ("2026-12-24T18:30:00+03:00"): the clock the game reads stands at it for
    // the whole run (in the zone of its offset; without one, the machine's zone). Nothing: the
    // system clock.
    std::optional<std::string> now;
};

// The clock that stands at an ISO date-time, or null when the text is not one.
std::unique_ptr<Engine::IClock> FixedClockAt(const std::string& text);

// Parses argv. On --help prints the usage and returns exit code 0; on a bad command line
// prints one line to stderr and returns 2; otherwise returns nothing and fills `options`.
std::optional<int> ParseCommandLine(int argc, char** argv, AppOptions& options);

}  // namespace App
