/*
 * Runs the analytics service inside a test runtime against a temporary folder and checks what it
 * leaves in its event file and what it posts. Reported events wait in a buffer; a manual send, the
 * flush interval or the end of the runtime moves them to the file as one JSON object per line.
 * With an endpoint set, the same lines are also posted to a local HTTP server, and a refused
 * upload stays pending until a later one succeeds. The helpers parse both the file and a posted
 * body, so the two can be checked alike.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <sstream>

#include "LocalHttpServer.h"
#include "ServiceTestSupport.h"
#include "engine/platform/DataFolder.h"
#include "engine/services/AnalyticsService.h"
#include "support/TestSupport.h"

namespace {

using Engine::AnalyticsOptions;
using Engine::AnalyticsService;
using Reply = LocalHttpServer::Reply;

// The parser throws on a line that is not JSON, so a half-written or blank line fails the test
// instead of being skipped. A newline at the very end adds no extra entry.
std::vector<nlohmann::json> Lines(const std::string& text) {
    std::vector<nlohmann::json> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

// When ReadFile gives nothing the result is an empty list, so the tests can ask "nothing written
// yet" without a separate check for the file.
std::vector<nlohmann::json> FileLines(const Testing::TempDir& dir, const std::string& name = "analytics-events.jsonl") {
    const auto text = Engine::DataFolder(dir.Path()).ReadFile(name);
    return text ? Lines(*text) : std::vector<nlohmann::json>{};
}

// The 5-second interval matters to the timed test below, whose frame counts are chosen around it.
AnalyticsOptions InFolder(const Testing::TempDir& dir) {
    AnalyticsOptions o;
    o.DataFolder = dir.Path();
    o.FlushIntervalSeconds = 5;
    return o;
}

TEST(Analytics, EventsGoToTheFileOnSendWithTheirParametersInOrder) {
    Testing::TempDir dir;
    Testing::TestRuntime t;
    // The last argument is the offset from UTC in minutes: 180 makes the expected time end in
    // +03:00.
    t.runtime.SetClock(std::make_unique<Engine::FakeClock>(Engine::DateTime::FromCivil(2024, 5, 1, 13, 45, 12, 0, 180)));
    auto& analytics = t.runtime.AddSystem<AnalyticsService>(t.runtime, InFolder(dir));
    Engine::AnalyticsParameters params{{"account_level", "3"}, {"category", "buy"}, {"item_id", "Big Boy"}, {"value", "-300"}};
    analytics.ReportEvent("soft_currency", params);
    params.clear();  // the caller reuses its map at once
    analytics.ReportEvent("player_battle_start", {{"weapon", "Siege"}, {"skin", "\xff broken"}});
    EXPECT_EQ(analytics.BufferedEventCount(), 2u);
    EXPECT_TRUE(FileLines(dir).empty());
    analytics.SendBufferedEvents();
    EXPECT_EQ(analytics.BufferedEventCount(), 0u);
    const auto lines = FileLines(dir);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["seq"], 1);
    EXPECT_EQ(lines[0]["name"], "soft_currency");
    EXPECT_EQ(lines[0]["time"], "2024-05-01T13:45:12+03:00");
    EXPECT_EQ(lines[0]["params"].dump(),
              R"({"account_level":"3","category":"buy","item_id":"Big Boy","value":"-300"})");
    EXPECT_EQ(lines[1]["seq"], 2);
    // The lone byte 0xFF becomes U+FFFD, the three bytes EF BF BD, and the rest of the text
    // survives.
    EXPECT_EQ(lines[1]["params"]["skin"], "\xef\xbf\xbd broken");  // invalid UTF-8 replaced, not refused
}

TEST(Analytics, BufferedEventsAreWrittenEveryFewSecondsAndAtShutdown) {
    Testing::TempDir dir;
    {
        Testing::TestRuntime t;
        auto& analytics = t.runtime.AddSystem<AnalyticsService>(t.runtime, InFolder(dir));
        analytics.ReportEvent("skill_upgrade", {{"skill_name", "increase_damage"}});
        // Counted at 60 frames a second, 240 frames are 4 seconds, still short of the interval.
        // The 61 frames that follow bring the total to 301, just past 5 seconds.
        t.Frames(60 * 4);
        EXPECT_TRUE(FileLines(dir).empty());
        t.Frames(61);
        EXPECT_EQ(FileLines(dir).size(), 1u);
        // Nobody sends this event by hand and no further frame runs, so it can reach the file only
        // when the runtime is destroyed at the end of this block.
        analytics.ReportEvent("hard_currency", {});
    }
    const auto lines = FileLines(dir);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1]["name"], "hard_currency");
    // An event without parameters still carries an object, not null, so a reader of the file needs
    // no special case.
    EXPECT_TRUE(lines[1]["params"].is_object());
    // A later run appends and keeps counting in its own sequence.
    Testing::TestRuntime t;
    auto& analytics = t.runtime.AddSystem<AnalyticsService>(t.runtime, InFolder(dir));
    analytics.ReportEvent("video_ads_available", {});
    analytics.SendBufferedEvents();
    EXPECT_EQ(FileLines(dir).size(), 3u);
}

TEST(Analytics, TheBufferIsBoundedAndTheFileIsRotated) {
    Testing::TempDir dir;
    Testing::TestRuntime t;
    auto options = InFolder(dir);
    options.MaxBufferedEvents = 10;
    options.MaxFileBytes = 2048;
    auto& analytics = t.runtime.AddSystem<AnalyticsService>(t.runtime, options);
    Testing::LogCapture log;
    // Of the 25 events numbered 0 to 24 the buffer keeps 10, so 0 to 14 are dropped and 15 is the
    // oldest left. Fifteen drops give a single warning.
    for (int i = 0; i < 25; ++i) analytics.ReportEvent("e", {{"i", std::to_string(i)}});
    EXPECT_EQ(analytics.BufferedEventCount(), 10u);
    EXPECT_EQ(log.Count("oldest events are dropped"), 1u);
    analytics.SendBufferedEvents();
    auto lines = FileLines(dir);
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines.front()["params"]["i"], "15");  // the newest were kept
    // A hundred events with 40 bytes of padding each come to over 4000 bytes, which cannot fit in
    // one file of 2048, so at least one rotation must happen.
    for (int round = 0; round < 10; ++round) {
        for (int i = 0; i < 10; ++i) analytics.ReportEvent("e", {{"pad", std::string(40, 'x')}});
        analytics.SendBufferedEvents();
    }
    const Engine::DataFolder folder(dir.Path());
    EXPECT_LE(folder.FileSize("analytics-events.jsonl"), 2048u);
    EXPECT_TRUE(folder.Exists("analytics-events.jsonl.1"));
    EXPECT_LE(folder.FileSize("analytics-events.jsonl.1"), 2048u);
}

TEST(Analytics, EventsArePostedToTheEndpointAndAFailedUploadIsRetried) {
    // Atomic because the handler runs on the server's connection threads while the test reads the
    // count between frames.
    std::atomic<int> calls{0};
    LocalHttpServer server([&](const auto&) {
        // The first upload fails; the retry succeeds.
        return ++calls == 1 ? Reply{Reply::Kind::Normal, 500, "{}"} : Reply{Reply::Kind::Normal, 200, "{}"};
    });
    Testing::TempDir dir;
    Testing::TestRuntime t;
    auto options = InFolder(dir);
    options.Endpoint = server.Url("/collect?token=secret-in-query");
    options.ApiKey = "thicket-dev-analytics-key";
    options.FlushIntervalSeconds = 0.5;
    auto& analytics = t.runtime.AddSystem<AnalyticsService>(t.runtime, options);
    Testing::LogCapture log;
    analytics.ReportEvent("player_battle_finish", {{"kills", "4"}});
    analytics.ReportEvent("player_battle_start", {{"kills", "0"}});
    analytics.SendBufferedEvents();
    EXPECT_EQ(FileLines(dir).size(), 2u);  // in the file at once, uploaded later
    // The count rises before the answer has left the server, so the test also waits until the
    // service has finished with that upload before it looks at the pending events.
    ASSERT_TRUE(RunFramesUntil(t.runtime, [&] { return calls == 1 && !analytics.IsUploading(); }, 10));
    EXPECT_EQ(analytics.PendingUploadCount(), 2u);
    EXPECT_TRUE(log.Contains("upload failed, will retry"));
    EXPECT_TRUE(log.Contains("status 500"));
    // Neither the query of the endpoint nor the key may show up in the log, even though the
    // failure itself is logged.
    for (const auto& [level, line] : log.Lines()) {
        EXPECT_EQ(line.find("secret-in-query"), std::string::npos) << line;
        EXPECT_EQ(line.find("thicket-dev-analytics-key"), std::string::npos) << line;
    }
    // Reported while two events still wait for their retry, so the next upload has to carry the
    // old ones first and this one after them.
    analytics.ReportEvent("soft_currency", {{"value", "30"}});
    ASSERT_TRUE(RunFramesUntil(t.runtime, [&] { return analytics.PendingUploadCount() == 0; }, 10));
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].Method, "POST");
    EXPECT_EQ(requests[1].Path, "/collect?token=secret-in-query");
    EXPECT_EQ(requests[1].Header("content-type"), "application/x-ndjson");
    EXPECT_EQ(requests[1].Header("x-api-key"), "thicket-dev-analytics-key");
    const auto posted = Lines(requests[1].Body);
    ASSERT_EQ(posted.size(), 3u);
    EXPECT_EQ(posted[0]["name"], "player_battle_finish");
    EXPECT_EQ(posted[2]["name"], "soft_currency");
    // The retry starts with exactly the bytes of the failed upload: same events, same order, same
    // sequence numbers, with the new line added at the end.
    EXPECT_EQ(requests[0].Body, requests[1].Body.substr(0, requests[0].Body.size()));
}

}  // namespace
