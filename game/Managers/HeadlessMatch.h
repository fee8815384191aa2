#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "Room/RoomMode.h"

namespace Engine {
class Runtime;
}

namespace Development::Managers {

struct HeadlessMatchOptions {
    Room::RoomMode Mode = Room::RoomMode::Deathmatch;
    // Simulated seconds of play, counted from the frame the arena has loaded.
    double Seconds = 300;
    // Where the report goes (replaced as a whole); empty: only returned.
    std::filesystem::path ReportPath;
    // Replaces the arena's number of bots when set (0 or more).
    std::optional<int> NumberOfBots;
    // The player's character plays by itself: a bot brain works its sticks and fire button
    // (Bots::AutoplayController), and in Deathmatch it continues after every death, after the
    // wait of the game-over screen.
    bool Autoplay = false;
    // Called before every frame of play; tests drive the player's character with it.
    std::function<void(Engine::Runtime&)> BeforeMatchFrame;
    // Asked before every frame of play: true ends the play there, and the match is left as the
    // player would leave it (a quit signal).
    std::function<bool()> StopRequested;
};

// One whole match without a window, as a player would play it: the menu scene, the mode button
// of the start screen, the arena loaded through the scene loader, `Seconds` of play in fixed
// 1/60 s frames, leaving through the in-match menu (or the game-over panel's leave button, or
// not at all when the match was left already), which pays the reward and opens the statistics,
// and their way back to the menu through the scene loader.
//
// The report is JSON with a fixed key order and number formatting, so one seed on a fresh data
// folder gives the same bytes every time: mode, seed, frames, simulatedSeconds, characters as
// the match was left
// (spawn order: nickname, character, weapon, isPlayer, kills, deaths, score, level, health,
// maxHealth, isDead, lifetime, perks: the names of the perks taken, in order, hiddenSeconds,
// killedBy: the killer's nickname of the last death, "zone" for the zone, null while alive), in
// Battle Royale the zone (the stage reached, 0 for the first zone, and its radius), reward
// (coins, exp, saved: whether it reached the disk), profile after the reward (softCoins,
// hardCoins, exp, level), the player's daily quests after the match (name, current, target,
// completed) and events (how often each event of the hub was raised during the run, in the
// hub's order).
class HeadlessMatch {
public:
    static constexpr float FrameSeconds = 1.0f / 60.0f;

    // "deathmatch" or "battleroyale", in any letter case.
    static std::optional<Room::RoomMode> ParseMode(std::string_view text);
    static const char* ModeName(Room::RoomMode mode);

    // Runs the flow on a runtime with every system installed (platform services, physics,
    // navigation, UI, input) and returns the report. Throws std::runtime_error naming the step
    // that failed: a scene that does not load, a start screen without its mode buttons, a
    // report that cannot be written.
    static std::string Run(Engine::Runtime& runtime, const HeadlessMatchOptions& options);
};

}  // namespace Development::Managers
