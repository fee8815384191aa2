/*
 * Takes the local attribution SDK through its start-up steps and checks the record it keeps in the
 * data folder between runs. The record holds the installation id and the number of starts, and a
 * new SDK object on the same folder stands for the next run of the game. A start succeeds when its
 * key matches the one set before and an app id is present; it then tells subscribers whether this
 * was the first start. Damaged or extreme records are written by hand to see how they are read
 * back.
 */
#include <gtest/gtest.h>

#include <regex>

#include "engine/platform/DataFolder.h"
#include "engine/services/LocalAttributionSdk.h"
#include "support/TestSupport.h"

namespace {

using Engine::LocalAttributionSdk;

// The key goes in twice because Start compares its argument with the key set earlier. The customer
// id is the SDK's own installation id, so the two must be equal afterwards.
void StartUp(LocalAttributionSdk& sdk, const std::string& key) {
    sdk.SetDeveloperKey(key);
    sdk.SetCustomerUserId(sdk.GetInstallationId());
    sdk.SetAppId("org.thicket.game");
    sdk.Start(key, "AttributionCallbacks");
}

TEST(Attribution, StartUpStepsKeepOneInstallationIdAndCountStarts) {
    Testing::TempDir dir;
    // An offset of 120 minutes, which is why the record is expected to hold a time ending in
    // +02:00.
    Engine::FakeClock clock(Engine::DateTime::FromCivil(2024, 5, 1, 9, 0, 0, 0, 120));
    std::string id;
    {
        LocalAttributionSdk sdk(dir.Path(), [&] { return clock.Now(); });
        std::vector<bool> conversions;
        sdk.OnInstallConversion.Subscribe([&](bool first) { conversions.push_back(first); });
        StartUp(sdk, "thicketDevAttribution0");
        ASSERT_TRUE(sdk.IsStarted());
        id = sdk.GetInstallationId();
        // The shape of a random (version 4) UUID: the third group begins with 4 and the fourth
        // with 8, 9, a or b.
        EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
            << id;
        EXPECT_EQ(sdk.CustomerUserId(), id);
        EXPECT_EQ(sdk.CallbackObjectName(), "AttributionCallbacks");
        EXPECT_EQ(conversions, std::vector<bool>{true});
        sdk.Start("thicketDevAttribution0", "AttributionCallbacks");  // once per run
        EXPECT_EQ(conversions.size(), 1u);
    }
    // The first object is gone by now, so the id and the count can only come from the record in
    // the folder.
    LocalAttributionSdk sdk(dir.Path(), [&] { return clock.Now(); });
    std::vector<bool> conversions;
    sdk.OnInstallConversion.Subscribe([&](bool first) { conversions.push_back(first); });
    StartUp(sdk, "thicketDevAttribution0");
    EXPECT_EQ(sdk.GetInstallationId(), id);
    EXPECT_EQ(sdk.StartCount(), 2);
    EXPECT_EQ(conversions, std::vector<bool>{false});
    // The record never holds the key.
    const auto record = Engine::DataFolder(dir.Path()).ReadFile(LocalAttributionSdk::FileName);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->find("thicketDevAttribution0"), std::string::npos);
    EXPECT_NE(record->find("2024-05-01T09:00:00+02:00"), std::string::npos);
}

TEST(Attribution, AStartWithoutTheRightKeyOrAppIdIsRefused) {
    Testing::TempDir dir;
    Engine::FakeClock clock(Engine::DateTime::FromCivil(2024, 5, 1));
    Testing::LogCapture log;
    LocalAttributionSdk sdk(dir.Path(), [&] { return clock.Now(); });
    sdk.SetDeveloperKey("right");
    sdk.SetAppId("org.thicket.game");
    sdk.Start("wrong", "Callbacks");
    EXPECT_FALSE(sdk.IsStarted());
    // The app id set above was valid, so the first refusal came from the key alone; now the key is
    // right and the empty app id is the reason. Each refusal adds one log line, two together.
    sdk.SetAppId("");
    sdk.Start("right", "Callbacks");
    EXPECT_FALSE(sdk.IsStarted());
    EXPECT_EQ(log.Count("attribution: not started"), 2u);
    for (const auto& [level, line] : log.Lines()) EXPECT_EQ(line.find("wrong"), std::string::npos) << line;
    // A damaged record is replaced, not trusted.
    Engine::DataFolder(dir.Path()).WriteFileAtomically(LocalAttributionSdk::FileName, "{\"installationId\": \"../../x\"}");
    LocalAttributionSdk again(dir.Path(), [&] { return clock.Now(); });
    // A UUID is 36 characters long, 32 hex digits and 4 hyphens, while the planted id has 7, so
    // the length alone shows that a new one was made.
    EXPECT_EQ(again.GetInstallationId().size(), 36u);
}

// The stored count of starts is outside input: whatever number it holds, it is kept between 0
// and a billion, and only a record without starts makes this the installation's first start.
TEST(Attribution, AStoredCountOfStartsIsKeptInRangeAndOnlyNoneMeansAFirstStart) {
    // The count is kept as raw JSON text so that a case can hold a string or a number too large
    // for any C++ integer type used here.
    struct Case {
        const char* starts;
        int expectedCount;  // after this start
        bool first;
    };
    // The stored number is brought into range first and then this start is added: -7 becomes 0 and
    // gives 1, while 9223372036854775807 becomes a billion and gives 1000000001. Text counts as no
    // starts at all.
    const Case cases[] = {
        {"4", 5, false},
        {"0", 1, true},
        {"-7", 1, true},
        {"9223372036854775807", 1'000'000'001, false},
        {"9223372036854775808", 1'000'000'001, false},  // past the signed range
        {"18446744073709551615", 1'000'000'001, false},
        {"\"many\"", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.starts);
        Testing::TempDir dir;
        Engine::FakeClock clock(Engine::DateTime::FromCivil(2024, 5, 1));
        Engine::DataFolder(dir.Path())
            .WriteFileAtomically(LocalAttributionSdk::FileName,
                                 std::string("{\"installationId\": \"3f6c2a9e-8d41-4b7a-9c2e-51d0f7a6b3c8\", \"starts\": ") +
                                     c.starts + "}");
        LocalAttributionSdk sdk(dir.Path(), [&] { return clock.Now(); });
        std::vector<bool> conversions;
        sdk.OnInstallConversion.Subscribe([&](bool first) { conversions.push_back(first); });
        StartUp(sdk, "key");
        // The id in the record is well formed, so it must survive even when the count beside it is
        // unusable.
        EXPECT_EQ(sdk.GetInstallationId(), "3f6c2a9e-8d41-4b7a-9c2e-51d0f7a6b3c8");
        EXPECT_EQ(sdk.StartCount(), c.expectedCount);
        EXPECT_EQ(conversions, std::vector<bool>{c.first});
    }
}

}  // namespace
