/*
 * Checks how the services configuration turns JSON into settings: the project's own file must load
 * without a log line, partial JSON keeps the defaults of what it leaves out, and a wrong field
 * throws a DataError that names it. Parse takes the text, a name for error messages and,
 * optionally, the folder that relative sources start from; Load reads a file and tolerates a
 * missing one.
 */
#include <gtest/gtest.h>

#include "engine/core/Exceptions.h"
#include "engine/services/ServicesConfig.h"
#include "support/TestSupport.h"

namespace {

using Engine::ServicesConfig;

TEST(ServicesConfig, TheProjectFileLoadsWithEveryServiceSet) {
    Testing::LogCapture log;
    const auto config = ServicesConfig::Load(std::filesystem::path(THICKET_SOURCE_DATA_DIR) / ServicesConfig::DefaultRelativePath);
    // The message part is evaluated only when the expectation fails, so front() is not reached on
    // an empty list.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().second;
    EXPECT_FALSE(config.AdsSdkKey.empty());
    EXPECT_EQ(config.RewardedAdUnitId.size(), 16u);
    EXPECT_GT(config.AdsSimulation.FillRate, 0.0f);
    EXPECT_FALSE(config.AdsSimulation.LoadFailureCodes.empty());
    EXPECT_FALSE(config.Analytics.ApiKey.empty());
    EXPECT_EQ(config.Attribution.DeveloperKey.size(), 22u);
    EXPECT_FALSE(config.Attribution.AppId.empty());
    EXPECT_EQ(config.Remote.MaxBodyBytes, 1048576u);
    EXPECT_EQ(config.Network, Engine::NetworkMode::Auto);
}

TEST(ServicesConfig, FieldsOverrideDefaultsAndRelativeSourcesFollowTheFile) {
    // The unknown top-level "future" object must be accepted, not refused.
    const auto config = ServicesConfig::Parse(R"({
        "ads": {"simulation": {"fillRate": 0.25, "loadFailureCodes": [1, 2]}},
        "remoteSettings": {"source": "../Remote/settings.json", "timeoutSeconds": 2},
        "network": {"mode": "offline"}, "future": {}
    })", "Services.json", "/game/data/ProjectSettings");
    EXPECT_EQ(config.AdsSimulation.FillRate, 0.25f);
    EXPECT_EQ(config.AdsSimulation.LoadFailureCodes, (std::vector<int>{1, 2}));
    // A field left out of an object that is present keeps its default. The expected value comes
    // from a default-constructed object, so a changed default does not break this.
    EXPECT_EQ(config.AdsSimulation.AdDurationSeconds, Engine::AdsSimulationSettings{}.AdDurationSeconds);
    // /game/data/ProjectSettings plus ../Remote/settings.json, with the `..` resolved.
    EXPECT_EQ(config.Remote.Source, "/game/data/Remote/settings.json");
    EXPECT_EQ(config.Remote.TotalTimeoutSeconds, 2);
    EXPECT_EQ(config.Network, Engine::NetworkMode::Offline);
    // A URL must stay as written, not be joined to the folder.
    const auto url = ServicesConfig::Parse(R"({"remoteSettings": {"source": "https://example.invalid/s.json"}})", "S",
                                           "/game");
    EXPECT_EQ(url.Remote.Source, "https://example.invalid/s.json");
}

TEST(ServicesConfig, BadFieldsAreRefusedWithTheFileAndTheField) {
    struct Case {
        const char* json;
        const char* message;
    };
    // Each message is a fragment looked for in the exception text, so some stop early. `[]` is
    // valid JSON and `{` is not, yet both get the same message.
    const Case cases[] = {
        {"[]", "Services.json: not a JSON object"},
        {"{", "Services.json: not a JSON object"},
        {R"({"ads": 3})", "field 'ads' must be an object"},
        {R"({"ads": {"simulation": {"fillRate": 1.5}}})", "field 'ads.simulation.fillRate' must be a number from 0 to 1"},
        {R"({"ads": {"sdkKey": 12}})", "field 'ads.sdkKey' must be a text"},
        {R"({"ads": {"simulation": {"loadFailureCodes": [1, "x"]}}})", "field 'ads.simulation.loadFailureCodes'"},
        {R"({"remoteSettings": {"maxBodyBytes": -1}})", "field 'remoteSettings.maxBodyBytes'"},
        {R"({"network": {"mode": "sometimes"}})", "field 'network.mode' must be"},
        // The events file lives in the data folder: a path leading anywhere else is refused here,
        // not later by the analytics service at start-up.
        {R"({"analytics": {"fileName": "../events.jsonl"}})", "field 'analytics.fileName' must be a plain file name"},
        {R"({"analytics": {"fileName": "logs/events.jsonl"}})", "field 'analytics.fileName' must be a plain file name"},
        {R"({"analytics": {"fileName": ""}})", "field 'analytics.fileName' must be a plain file name"},
    };
    for (const Case& c : cases) {
        try {
            ServicesConfig::Parse(c.json, "Services.json");
            // Reached only when Parse did not throw. It does not end the loop, so one accepted
            // case does not hide the later ones.
            ADD_FAILURE() << "accepted: " << c.json;
        } catch (const Engine::DataError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    Testing::LogCapture log;
    // A missing file is no error: it is logged and the settings come back without a remote source.
    const auto missing = ServicesConfig::Load("/nonexistent/Services.json");
    EXPECT_TRUE(log.Contains("no services configuration"));
    EXPECT_TRUE(missing.Remote.Source.empty());
}

}  // namespace
