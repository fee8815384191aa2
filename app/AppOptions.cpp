/*
 * Turns argv into a filled AppOptions or an exit code, and ISO date-time text into a standing
 * clock. ParseCommandLine binds the options to fields of the caller's struct, so a field keeps its
 * default when its option is absent. The validators look at the raw text before CLI11 converts it,
 * and return an empty string to accept it or a message to refuse it. A refusal surfaces as a
 * ParseError, which becomes one line on stderr.
 */
#include "app/AppOptions.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <system_error>

#include "engine/platform/XmlText.h"

namespace App {

std::unique_ptr<Engine::IClock> FixedClockAt(const std::string& text) {
    const std::string_view trimmed = Engine::XmlText::Trim(text);
    // A stated offset (or Z) fixes the zone, so a run repeats on any machine; a bare local time
    // belongs to the machine's zone.
    std::optional<int> offset;
    // An offset is looked for only when there is a time part, so the hyphens of a bare date are
    // not taken for a sign.
    const size_t time = trimmed.find('T');
    if (time != std::string_view::npos && !trimmed.empty() && trimmed.back() == 'Z') {
        offset = 0;
    } else if (time != std::string_view::npos && trimmed.size() >= time + 7) {
        // The length test above puts these six characters wholly after the T. In
        // 2026-12-24T18:30:00+03:00 the T is at 10 of 25 characters, so the tail is +03:00 and the
        // offset 180 minutes; -03:30 would give -210.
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

namespace {

// ---- Checks of single values: each says what it expected and what it got, in a few words ----

std::string Got(const std::string& text) { return ", got '" + (text.size() > 40 ? text.substr(0, 40) + "..." : text) + "'"; }

// A number written whole, as from_chars reads it (no blanks, no sign for unsigned types).
template <class T>
bool ReadWhole(const std::string& text, T& value, bool& outOfRange) {
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    // from_chars moves ptr past all the digits even when the number does not fit, so this is true
    // only if the whole text is a number: 99999999999999999999 sets it for a long long, 12abc does
    // not.
    outOfRange = result.ec == std::errc::result_out_of_range && result.ptr == end;
    return result.ec == std::errc() && result.ptr == end && !text.empty();
}

// A positive count of `unit` (frames, bots, ...) from `minimum` to `maximum`.
CLI::Validator WholeNumber(const char* unit, long long minimum, long long maximum) {
    const std::string range = std::to_string(minimum) + " to " + std::to_string(maximum);
    // The validator outlives this call, so the lambda holds copies; `unit` is copied as a pointer
    // and must point to lasting text, such as a literal.
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            long long value = 0;
            bool outOfRange = false;
            if (!ReadWhole(text, value, outOfRange) && !outOfRange)
                return std::string("expected a whole number of ") + unit + Got(text);
            // A number too big for 64 bits gets the range message too, not the one for malformed
            // text. For --frames 5184001 it reads: expected 1 to 5184000 frames, got '5184001'.
            if (outOfRange || value < minimum || value > maximum)
                return std::string("expected ") + range + " " + unit + Got(text);
            return {};
        },
        "INT in " + range);
}

// A positive, finite number of `unit` up to `maximum` (said as `maximumText`).
CLI::Validator PositiveNumber(const char* unit, double maximum, const char* maximumText) {
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            double value = 0;
            const char* end = text.data() + text.size();
            const auto result = std::from_chars(text.data(), end, value);
            if (text.empty() || result.ptr != end || (result.ec != std::errc() && result.ec != std::errc::result_out_of_range))
                return std::string("expected a positive number of ") + unit + ", not a number" + Got(text);
            // from_chars also reads inf and nan, and reports 1e999 as out of range, so these are
            // refused here together with zero and negative numbers.
            if (!std::isfinite(value) || result.ec == std::errc::result_out_of_range || !(value > 0))
                return std::string("expected a positive, finite number of ") + unit + Got(text);
            if (value > maximum) return std::string("expected at most ") + maximumText + Got(text);
            return {};
        },
        std::string("NUMBER up to ") + maximumText);
}

// A seed: any whole number of 64 bits without a sign.
CLI::Validator Seed() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            uint64_t value = 0;
            bool outOfRange = false;
            if (ReadWhole(text, value, outOfRange)) return {};
            // Malformed and too large texts, such as -1 and 18446744073709551616, share this
            // message, so outOfRange is not looked at.
            return "expected a whole number from 0 to 18446744073709551615" + Got(text);
        },
        "0..2^64-1");
}

CLI::Validator NonEmptyPath() {
    return CLI::Validator([](std::string& text) -> std::string { return text.empty() ? "expected a path, got an empty one" : ""; },
                          "PATH");
}

}  // namespace

std::optional<int> ParseCommandLine(int argc, char** argv, AppOptions& options) {
    CLI::App cli{"Thicket: a top-down arena shooter", "thicket"};
    auto* headless = cli.add_flag("--headless", options.headless, "Run without a window (a deterministic simulation)");
    cli.add_option("--seed", options.seed, "Seed of the random generator")->check(Seed())->each([&](const std::string&) {
        options.seedGiven = true;
    });
    auto* frames = cli.add_option("--frames", options.frames, "Number of frames to run")
                       ->check(WholeNumber("frames", 1, AppOptions::MaxFrames));
    auto* seconds = cli.add_option("--seconds", options.seconds, "Seconds of simulated time to run")
                        ->check(PositiveNumber("seconds", AppOptions::MaxSeconds, "86400 seconds (a day)"));
    frames->excludes(seconds);
    cli.add_option("--scene", options.scene, "Scene to start in")->capture_default_str()->each([&](const std::string&) {
        // --scene MenuScene equals the default yet must be told apart from it: without --mode,
        // RunHeadless plays a match only when no scene was given.
        options.sceneGiven = true;
    });
    cli.add_option("--data-dir", options.dataDir, "Folder for the player's saved data")->check(NonEmptyPath());
    cli.add_option("--screenshot", options.screenshot, "Write frame N (--frames, default 1) of the window as a PNG, then exit")
        ->type_name("FILE")
        ->check(NonEmptyPath())
        ->excludes(headless);
    cli.add_option("--remote-settings", options.remoteSettings, "Remote settings source: a JSON file or an http(s) URL")
        ->type_name("SOURCE");
    cli.add_option("--network", options.network, "Network reachability: auto, online or offline")
        ->check(CLI::IsMember({"auto", "online", "offline"}));
    // check() does not rewrite the text, so BattleRoyale passes and stays in options.mode as
    // typed; ParseMode receives that spelling.
    cli.add_option("--mode", options.mode, "Headless match to play: deathmatch or battleroyale")
        ->check(CLI::IsMember({"deathmatch", "battleroyale"}, CLI::ignore_case))
        ->needs(headless);
    cli.add_option("--report", options.report, "Write the headless match's report here as JSON")
        ->type_name("FILE")
        ->check(NonEmptyPath())
        ->needs(headless);
    cli.add_option("--bots", options.bots, "Number of bots in the match (default 7)")->check(WholeNumber("bots", 0, 127));
    cli.add_flag("--autoplay", options.autoplay, "The player's character plays every match by itself");
    cli.add_option("--now", options.now, "The date and time the game's clock stands at (ISO, e.g. 2026-12-24T18:30:00+03:00)")
        ->type_name("DATETIME")
        ->check([](const std::string& text) {
            // The clock built here is thrown away. MakeRuntimeOptions builds it again from the
            // same text, relying on this check.
            return FixedClockAt(text) ? std::string() : "not an ISO date and time: " + text;
        });
    // CallForHelp derives from ParseError, so it must be caught first; otherwise --help would end
    // on stderr with status 2.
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
