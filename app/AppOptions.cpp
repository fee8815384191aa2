#include "app/AppOptions.h"

#include <CLI/CLI.hpp>

#include <cstdio>

#include "engine/platform/XmlText.h"

namespace App {

std::unique_ptr<Engine::IClock> FixedClockAt(const std::string& text) {
    const std::string_view trimmed = Engine::XmlText::Trim(text);
    // A stated offset (or Z) fixes the zone, so a run repeats on any machine; a bare local time
    // belongs to the machine's zone.
    std::optional<int> offset;
    const size_t time = trimmed.find('T');
    if (time != std::string_view::npos && !trimmed.empty() && trimmed.back() == 'Z') {
        offset = 0;
    } else if (time != std::string_view::npos && trimmed.size() >= time + 7) {
        const std::string_view tail = trimmed.substr(trimmed.size() - 6);
        if ((tail[0] == '+' || tail[0] == '-') && tail[3] == ':') {
            const int hours = (tail[1] - '0') * 10 + (tail[2] - '0');
            const int minutes = (tail[4] - '0') * 10 + (tail[5] - '0');
            offset = (hours * 60 + minutes) * (tail[0] == '-' ? -1 : 1);
        }
    }
    const Engine::TimeZone zone = offset ? Engine::TimeZone::Fixed(*offset) : Engine::TimeZone::System();
    Engine::DateTime now;
    if (!Engine::XmlText::ParseDateTime(trimmed, zone, now) || now == Engine::DateTime::MinValue()) return nullptr;
    return std::make_unique<Engine::FakeClock>(now, zone);
}

std::optional<int> ParseCommandLine(int argc, char** argv, AppOptions& options) {
    CLI::App cli{"Thicket: a top-down arena shooter", "thicket"};
    auto* headless = cli.add_flag("--headless", options.headless, "Run without a window (a deterministic simulation)");
    cli.add_option("--seed", options.seed, "Seed of the random generator")->each([&](const std::string&) {
        options.seedGiven = true;
    });
    auto* frames = cli.add_option("--frames", options.frames, "Number of frames to run")->check(CLI::PositiveNumber);
    auto* seconds =
        cli.add_option("--seconds", options.seconds, "Seconds of simulated time to run")->check(CLI::PositiveNumber);
    frames->excludes(seconds);
    cli.add_option("--scene", options.scene, "Scene to start in")->capture_default_str()->each([&](const std::string&) {
        options.sceneGiven = true;
    });
    cli.add_option("--data-dir", options.dataDir, "Folder for the player's saved data");
    cli.add_option("--screenshot", options.screenshot, "Write frame N (--frames, default 1) of the window as a PNG, then exit")
        ->type_name("FILE")
        ->excludes(headless);
    cli.add_option("--remote-settings", options.remoteSettings, "Remote settings source: a JSON file or an http(s) URL")
        ->type_name("SOURCE");
    cli.add_option("--network", options.network, "Network reachability: auto, online or offline")
        ->check(CLI::IsMember({"auto", "online", "offline"}));
    cli.add_option("--mode", options.mode, "Headless match to play: deathmatch or battleroyale")
        ->check(CLI::IsMember({"deathmatch", "battleroyale"}, CLI::ignore_case))
        ->needs(headless);
    cli.add_option("--report", options.report, "Write the headless match's report here as JSON")
        ->type_name("FILE")
        ->needs(headless);
    cli.add_option("--bots", options.bots, "Number of bots in the match (default 7)")->check(CLI::Range(0, 127));
    cli.add_flag("--autoplay", options.autoplay, "The player's character plays every match by itself");
    cli.add_option("--now", options.now, "The date and time the game's clock stands at (ISO, e.g. 2026-12-24T18:30:00+03:00)")
        ->type_name("DATETIME")
        ->check([](const std::string& text) {
            return FixedClockAt(text) ? std::string() : "not an ISO date and time: " + text;
        });
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::fputs(cli.help().c_str(), stdout);
        return 0;
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "thicket: %s (try --help)\n", e.what());
        return 2;
    }
    return std::nullopt;
}

}  // namespace App
