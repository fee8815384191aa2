/*
 * Tests the remote settings system from fetch to read, with a local HTTP server or files as the
 * source. A fetch never reports inside the call: its completion reaches the listeners during a
 * later frame, so the tests run frames until a flag has arrived. A good document replaces the
 * values; a failed fetch leaves the earlier ones in place, and reads fall back to the caller's
 * default when a value is absent or unusable. Time limits, size limits, refused sources and
 * shutdown during a fetch are covered as well.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "LocalHttpServer.h"
#include "ServiceTestSupport.h"
#include "engine/services/RemoteSettings.h"
#include "support/TestSupport.h"

namespace {

using Engine::RemoteSettings;
using Engine::RemoteSettingsOptions;
using Reply = LocalHttpServer::Reply;

// The total limit of 5 seconds is below the 10 that FetchAndWait allows, so a stuck fetch ends by
// its own limit first and still delivers its flag.
RemoteSettingsOptions Source(std::string source, double totalSeconds = 5) {
    RemoteSettingsOptions o;
    o.Source = std::move(source);
    o.ConnectTimeoutSeconds = 2;
    o.TotalTimeoutSeconds = totalSeconds;
    return o;
}

// Fetches and waits for the completion; returns the `updated` flags delivered.
std::vector<bool> FetchAndWait(Testing::TestRuntime& t, RemoteSettings& settings, double seconds = 10) {
    // The listener writes to this local list, so it has to be removed before the function returns.
    // If the time runs out the list stays empty, which does not match the one-element lists the
    // tests expect.
    std::vector<bool> results;
    const auto id = settings.AddCompletionListener([&](bool updated) { results.push_back(updated); });
    settings.Fetch();
    RunFramesUntil(t.runtime, [&] { return !results.empty(); }, seconds);
    settings.RemoveCompletionListener(id);
    return results;
}

// Leaves the other fields at their defaults, so this is a normal answer with status 200 and a JSON
// content type.
Reply Json(std::string body) {
    Reply r;
    r.Body = std::move(body);
    return r;
}

TEST(RemoteSettings, WithoutASourceTheFetchCompletesNotUpdatedOnALaterFrame) {
    Testing::TestRuntime t;
    auto& settings = t.runtime.AddSystem<RemoteSettings>();
    std::vector<bool> results;
    settings.AddCompletionListener([&](bool updated) { results.push_back(updated); });
    settings.Fetch();
    EXPECT_TRUE(results.empty());  // never inside the call
    t.Frames(1);
    EXPECT_EQ(results, std::vector<bool>{false});
    // Nothing was fetched, so each read hands back the default it was given.
    EXPECT_EQ(settings.GetInt("CrossbowDamage", 25), 25);
    EXPECT_EQ(settings.GetString("Motd", "hello"), "hello");
    EXPECT_FALSE(settings.IsFetching());
}

TEST(RemoteSettings, AGoodDocumentOverHttpReplacesTheValues) {
    LocalHttpServer server([](const auto& request) {
        // Paths other than this one get a 404, which the second half of the test uses to make a
        // fetch fail.
        return request.Path == "/settings.json"
                   ? Json(R"({"CrossbowDamage": 40, "TommyGunFireRate": 0.125, "BobFireImmunity": true, "Motd": "Привет"})")
                   : Reply{Reply::Kind::Normal, 404, "{}"};
    });
    Testing::TestRuntime t;
    auto& settings = t.runtime.AddSystem<RemoteSettings>(Source(server.Url("/settings.json")));
    const std::thread::id mainThread = std::this_thread::get_id();
    std::thread::id deliveredOn;
    // The test runs the frames itself, so its own thread is the one on which listeners must be
    // called, wherever the download took place.
    settings.AddCompletionListener([&](bool) { deliveredOn = std::this_thread::get_id(); });
    EXPECT_EQ(FetchAndWait(t, settings), std::vector<bool>{true});
    EXPECT_EQ(deliveredOn, mainThread);
    EXPECT_EQ(settings.GetInt("CrossbowDamage", 25), 40);
    EXPECT_EQ(settings.GetFloat("TommyGunFireRate", 1), 0.125f);
    EXPECT_TRUE(settings.GetBool("BobFireImmunity", false));
    EXPECT_EQ(settings.GetString("Motd", ""), "Привет");
    EXPECT_EQ(settings.GetInt("SiegeRange", 7), 7);  // absent: the default
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].Method, "GET");

    // A failure afterwards keeps what the last good fetch brought.
    settings.SetSource(server.Url("/missing"));
    Testing::LogCapture log;
    EXPECT_EQ(FetchAndWait(t, settings), std::vector<bool>{false});
    EXPECT_TRUE(log.Contains("404"));
    EXPECT_EQ(settings.GetInt("CrossbowDamage", 25), 40);
}

TEST(RemoteSettings, WrongTypesAndNonFiniteNumbersReadAsDefaultsAndAreLoggedOnce) {
    LocalHttpServer server([](const auto&) {
        // The document itself is good, so the fetch counts as updated. The unusable values come to
        // light when they are read with a type that does not fit.
        return Json(R"({"Good": 5, "Damage": "forty", "Rate": NaN, "Speed": 1e999, "Cost": 1e12,
                        "Flag": 1, "Name": 12, "Nested": {"x": 1}, "Range": Infinity})");
    });
    Testing::TestRuntime t;
    auto& settings = t.runtime.AddSystem<RemoteSettings>(Source(server.Url()));
    ASSERT_EQ(FetchAndWait(t, settings), std::vector<bool>{true});
    Testing::LogCapture log;
    // Each key is read three times but may be logged once: a game reads its settings again and
    // again, and a repeated warning would flood the log.
    for (int pass = 0; pass < 3; ++pass) {
        EXPECT_EQ(settings.GetInt("Good", 0), 5);
        EXPECT_EQ(settings.GetInt("Damage", 25), 25);
        EXPECT_EQ(settings.GetFloat("Rate", 0.5f), 0.5f);
        EXPECT_EQ(settings.GetFloat("Speed", 6), 6);
        EXPECT_EQ(settings.GetInt("Cost", 300), 300);
        EXPECT_FALSE(settings.GetBool("Flag", false));
        EXPECT_EQ(settings.GetString("Name", "n"), "n");
        EXPECT_EQ(settings.GetInt("Nested", 3), 3);
        EXPECT_EQ(settings.GetInt("Range", 9), 9);
    }
    // The keys are searched for with their quotes, so a match is the name as the warning prints it
    // and not the same word elsewhere in a line.
    for (const char* key : {"'Damage'", "'Rate'", "'Speed'", "'Cost'", "'Flag'", "'Name'", "'Nested'", "'Range'"})
        EXPECT_EQ(log.Count(key), 1u) << key;
    EXPECT_EQ(log.Count("'Good'"), 0u);
    EXPECT_TRUE(log.Contains("'Rate' is not a finite number"));
    EXPECT_TRUE(log.Contains("'Cost' is too large"));
    EXPECT_TRUE(log.Contains("'Damage' is of the wrong type"));
}

TEST(RemoteSettings, AServerThatNeverAnswersEndsWithinTheTimeLimit) {
    LocalHttpServer server([](const auto&) { return Reply{Reply::Kind::NeverAnswer}; });
    Testing::TestRuntime t;
    auto& settings = t.runtime.AddSystem<RemoteSettings>(Source(server.Url(), 1.0));
    // Puts a value in place without the network, so the check at the end can show that a fetch
    // that timed out did not lose it.
    ASSERT_TRUE(settings.ApplyDocument(R"({"CrossbowDamage": 40})"));
    Testing::LogCapture log;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(FetchAndWait(t, settings), std::vector<bool>{false});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The lower bound shows that the fetch really waited for its limit of 1 second and did not
    // fail early for another reason; the upper one leaves room for a slow machine.
    EXPECT_GE(seconds, 0.9);
    EXPECT_LT(seconds, 3.0);
    EXPECT_TRUE(log.Contains("remote settings not updated"));
    EXPECT_EQ(settings.GetInt("CrossbowDamage", 25), 40);
}

TEST(RemoteSettings, AFiftyMegabyteBodyIsRefusedWithoutBeingRead) {
    // With a Content-Length the size is known before the body starts. A chunked body does not
    // announce its size, so there the limit has to be found while reading.
    for (const bool chunked : {false, true}) {
        LocalHttpServer server([chunked](const auto&) {
            Reply r{Reply::Kind::Stream};
            // 50 << 20 is 52428800 bytes against a limit of 1048576. The bound of 16 << 20 below
            // is generous because socket buffers can take in a good deal that the client never
            // reads.
            r.StreamBytes = 50u << 20;
            r.Chunked = chunked;
            return r;
        });
        Testing::TestRuntime t;
        auto& settings = t.runtime.AddSystem<RemoteSettings>(Source(server.Url()));
        Testing::LogCapture log;
        EXPECT_EQ(FetchAndWait(t, settings), std::vector<bool>{false}) << (chunked ? "chunked" : "sized");
        EXPECT_TRUE(log.Contains("larger than 1048576 bytes")) << (chunked ? "chunked" : "sized");
        // Only about the limit (plus what sat in socket buffers) ever left the server.
        EXPECT_LT(server.StreamedBytes(), 16u << 20) << (chunked ? "chunked" : "sized");
    }
}

TEST(RemoteSettings, FileSourcesAndRefusedSchemes) {
    Testing::TempDir dir;
    const auto file = dir.Path() / "remote.json";
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // fetch reads it.
    std::ofstream(file) << R"({"MovementSpeed": 6.5})";
    std::ofstream(dir.Path() / "broken.json") << R"({"MovementSpeed": )";
    // A named pipe nobody writes to: opening it for reading must not wait for a writer.
    const auto pipe = dir.Path() / "pipe.json";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // The logged text is null for the case that succeeds, and then the log is not checked.
    struct Case {
        std::string source;
        bool updated;
        const char* logged;
    };
    const Case cases[] = {
        {file.string(), true, nullptr},
        {(dir.Path() / "missing.json").string(), false, "cannot open"},
        {(dir.Path() / "broken.json").string(), false, "the document was refused"},
        {dir.Path().string(), false, "not a regular file"},
        {pipe.string(), false, "not a regular file"},
        {"/dev/zero", false, "not a regular file"},
        {"file://" + file.string(), false, "only http and https"},
        {"ftp://127.0.0.1/remote.json", false, "only http and https"},
        {"gopher://127.0.0.1/", false, "only http and https"},
    };
    for (const Case& c : cases) {
        // A new runtime for each source, so the 6.5 from the good file cannot linger and hide a
        // failure in a later case.
        Testing::TestRuntime t;
        auto& settings = t.runtime.AddSystem<RemoteSettings>(Source(c.source));
        Testing::LogCapture log;
        EXPECT_EQ(FetchAndWait(t, settings), std::vector<bool>{c.updated}) << c.source;
        EXPECT_EQ(settings.GetFloat("MovementSpeed", 5), c.updated ? 6.5f : 5.0f) << c.source;
        if (c.logged) {
            EXPECT_TRUE(log.Contains(c.logged)) << c.source;
        }
    }
}

TEST(RemoteSettings, RefreshWhileFetchingFetchesAgainAfterwards) {
    std::atomic<int> served{0};
    // Each answer carries its own number, so the value read at the end tells which response was
    // applied last.
    LocalHttpServer server([&](const auto&) { return Json("{\"Count\": " + std::to_string(++served) + "}"); });
    Testing::TestRuntime t;
    auto& settings = t.runtime.AddSystem<RemoteSettings>(Source(server.Url()));
    std::vector<bool> results;
    settings.AddCompletionListener([&](bool updated) { results.push_back(updated); });
    settings.Fetch();
    settings.Fetch();    // joins the running fetch
    settings.Refresh();  // asks for one more after it
    // Three calls give two completions: the second Fetch shares the first one's, and Refresh adds
    // its own.
    ASSERT_TRUE(RunFramesUntil(t.runtime, [&] { return results.size() == 2; }, 10));
    // Ten more frames give an unwanted third completion the chance to show up before the counts
    // are checked.
    t.Frames(10);
    EXPECT_EQ(results, (std::vector<bool>{true, true}));
    EXPECT_EQ(server.Requests().size(), 2u);
    EXPECT_EQ(settings.GetInt("Count", 0), 2);
}

TEST(RemoteSettings, SubscribersCanLeaveAndAFailingOneDoesNotStopTheOthers) {
    Testing::TestRuntime t;
    auto& settings = t.runtime.AddSystem<RemoteSettings>();
    int first = 0, third = 0;
    const auto a = settings.AddCompletionListener([&](bool) { ++first; });
    // Stands between the two counting listeners, so the third is reached only if the exception is
    // caught around each call and not around the whole round.
    settings.AddCompletionListener([&](bool) { throw std::runtime_error("listener broke"); });
    settings.AddCompletionListener([&](bool) { ++third; });
    Testing::LogCapture log;
    // Unlike Fetch, this tells the listeners before it returns, so the counts can be checked
    // without running a frame.
    EXPECT_TRUE(settings.ApplyDocument("{}"));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(third, 1);
    EXPECT_TRUE(log.Contains("listener broke"));
    settings.RemoveCompletionListener(a);
    EXPECT_FALSE(settings.ApplyDocument("not json"));  // refused: nobody is told
    // Without a source this completes as not updated, and the listeners are told all the same. The
    // third one goes from 1 to 2, which also shows that the refused document above did not count;
    // the first has left and stays at 1.
    settings.Fetch();
    t.Frames(1);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(third, 2);
}

TEST(RemoteSettings, ShuttingDownCancelsARunningFetchPromptly) {
    // Declared outside the inner block, so the server is still silent and alive while the runtime
    // shuts down and cannot be what ends the fetch.
    LocalHttpServer server([](const auto&) { return Reply{Reply::Kind::NeverAnswer}; });
    const auto start = std::chrono::steady_clock::now();
    {
        Testing::TestRuntime t;
        // The limit of 30 seconds is far above the 5 allowed at the end, so a shutdown that merely
        // waited for the fetch to time out would fail the test.
        auto& settings = t.runtime.AddSystem<RemoteSettings>(Source(server.Url(), 30));
        settings.Fetch();
        // Gives the request time to get under way, so that the shutdown meets a fetch in progress
        // and not one that has yet to begin.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0);
}

}  // namespace
