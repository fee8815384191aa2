// The unlock moments of the coin advertisements: the stored file, the delays by counter, the
// countdown text, a clock set back, damaged and partial files, and a reward that must stay
// locked across a killed game.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <memory>

#include "Ads/AdsDateTimeManager.h"
#include "Managers/Repository/AdRepository.h"
#include "Settings/PlayerProfile.h"
#include "engine/core/DateTime.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/PreferenceStore.h"
#include "support/TestSupport.h"

using namespace Development;
using Ads::AdsDateTimeManager;
using Engine::DateTime;
using Settings::CoinType;

namespace {

constexpr int Offset = 60;  // +01:00
DateTime At(int day, int hour, int minute = 0, int second = 0) {
    return DateTime::FromCivil(2026, 12, day, hour, minute, second, 0, Offset);
}

// One run of the menu as far as the coin offers go: the data folder, the preference store,
// the repositories of the test data (soft delays 60, 300, 3600 s; hard 120, 600, 7200 s;
// rewards 100 and 3), the profile and the manager, on a fake clock. Destroying it ends the
// run as a kill would.
struct Menu {
    Menu(const std::filesystem::path& folder, DateTime now) {
        auto owned = std::make_unique<Engine::FakeClock>(now);
        clock = owned.get();
        t.runtime.SetClock(std::move(owned));
        t.runtime.AddSystem<Engine::DataFolder>(folder);
        store = &t.runtime.AddSystem<Engine::PreferenceStore>(folder);
        t.runtime.Instantiate(t.runtime.Resources().RequireTemplate("Balance\\Repositories"));
        profile = t.runtime.CreateObject("Profile").AddComponent<Settings::PlayerProfile>();
        manager = t.runtime.CreateObject("AdsTimes").AddComponent<AdsDateTimeManager>();
        t.Frames(1);
    }
    std::string File() const {
        std::ifstream in(t.runtime.GetSystem<Engine::DataFolder>()->PathOf("WatchAdsDateTime.xml"), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    Testing::TestRuntime t;
    Engine::FakeClock* clock = nullptr;
    Engine::PreferenceStore* store = nullptr;
    Settings::PlayerProfile* profile = nullptr;
    AdsDateTimeManager* manager = nullptr;
};

void Write(const std::filesystem::path& folder, const std::string& bytes) {
    std::ofstream(folder / "WatchAdsDateTime.xml", std::ios::binary) << bytes;
}

std::string Record(const std::string& gems, const std::string& coins) {
    std::string body;
    if (!gems.empty()) body += "  <GemsAdsTime>" + gems + "</GemsAdsTime>\n";
    if (!coins.empty()) body += "  <CoinsAdsTime>" + coins + "</CoinsAdsTime>\n";
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<WatchAdsDateTime "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n" +
           body + "</WatchAdsDateTime>\n";
}

TEST(CoinsForAds, AFirstStartLocksBothOffersForTheirFirstDelayAndWritesTheFile) {
    Testing::TempDir folder;
    Menu menu(folder.Path(), At(17, 18, 30, 5));
    EXPECT_DOUBLE_EQ(menu.manager->SecondsLeft(CoinType::Soft), 60);
    EXPECT_DOUBLE_EQ(menu.manager->SecondsLeft(CoinType::Hard), 120);
    EXPECT_FALSE(menu.manager->IsAvailable(CoinType::Soft));
    EXPECT_EQ(menu.File(), Record("2026-12-17T18:32:05+01:00", "2026-12-17T18:31:05+01:00"));
}

TEST(CoinsForAds, TheStoredFormRoundTripsByteForByte) {
    Ads::WatchAdsDateTime fresh;
    EXPECT_EQ(AdsDateTimeManager::Serialize(fresh), Record("0001-01-01T00:00:00", "0001-01-01T00:00:00"));
    Testing::TempDir folder;
    const std::string stored = Record("2026-12-18T09:00:00.25+01:00", "2026-12-17T23:59:59.1234567+01:00");
    Write(folder.Path(), stored);
    Menu menu(folder.Path(), At(18, 8));  // both moments within reach of the clock
    ASSERT_NE(menu.manager->Record(), nullptr);
    EXPECT_EQ(AdsDateTimeManager::Serialize(*menu.manager->Record()), stored);
}

TEST(CoinsForAds, EachAdvertisementLocksByItsCounterTheCoinsPanelCyclingTheMenuButtonCountingOn) {
    struct Case {
        AdsDateTimeManager::CounterRule rule;
        std::vector<double> locks;  // seconds locked after the 1st, 2nd, ... advertisement
    };
    const Case cases[] = {
        {AdsDateTimeManager::CounterRule::Cycle, {60, 300, 3600, 60, 300}},
        {AdsDateTimeManager::CounterRule::CountOn, {60, 300, 3600, 3600, 3600}},
    };
    for (const Case& c : cases) {
        Testing::TempDir folder;
        Menu menu(folder.Path(), At(17, 12));
        const int start = menu.profile->SoftCoins();
        for (size_t i = 0; i < c.locks.size(); ++i) {
            SCOPED_TRACE(i);
            menu.clock->Advance(4000);  // unlocked again
            EXPECT_TRUE(menu.manager->IsAvailable(CoinType::Soft));
            EXPECT_EQ(menu.manager->GrantAdReward(CoinType::Soft, c.rule), 100);
            EXPECT_DOUBLE_EQ(menu.manager->SecondsLeft(CoinType::Soft), c.locks[i]);
            EXPECT_EQ(menu.profile->SoftCoins(), start + 100 * static_cast<int>(i + 1));
        }
        EXPECT_EQ(menu.store->GetInt("HardCoinsForAds", 1), 1) << "the other type is untouched";
    }
}

TEST(CoinsForAds, TheOfferUnlocksAtExactlyItsMomentComparedAsAnInstant) {
    Testing::TempDir folder;
    // 12:00 at +03:00 is 10:00 at +01:00.
    Write(folder.Path(), Record("2026-12-17T12:00:00+03:00", "2026-12-17T12:00:00+03:00"));
    Menu menu(folder.Path(), At(17, 9, 59, 59));
    EXPECT_FALSE(menu.manager->IsAvailable(CoinType::Hard));
    EXPECT_DOUBLE_EQ(menu.manager->SecondsLeft(CoinType::Hard), 1);
    menu.clock->Advance(1);
    EXPECT_TRUE(menu.manager->IsAvailable(CoinType::Hard));
    EXPECT_DOUBLE_EQ(menu.manager->SecondsLeft(CoinType::Hard), 0);
}

TEST(CoinsForAds, TheCountdownShowsHoursOfTheDayAndCutsTheSeconds) {
    struct Case {
        double seconds;
        const char* text;
    };
    const Case cases[] = {
        {86400 + 2 * 3600 + 3 * 60 + 4.9, "02:03:04"}, {59.9, "00:00:59"}, {59.9996, "00:01:00"},  // whole ms first
        {3599.4, "00:59:59"}, {0, "00:00:00"}, {-5, "00:00:00"}, {7 * 86400.0, "00:00:00"}, {36000, "10:00:00"},
    };
    for (const Case& c : cases) EXPECT_EQ(AdsDateTimeManager::FormatTimeLeft(c.seconds), c.text) << c.seconds;
}

TEST(CoinsForAds, AMomentBeyondTheLongestDelayIsBroughtBackAfterTheClockWasSetBack) {
    Testing::TempDir folder;
    // Locked until the 19th, but the clock now says the 17th: two days is beyond any delay.
    Write(folder.Path(), Record("2026-12-19T12:00:00+01:00", "2026-12-17T12:10:00+01:00"));
    Menu menu(folder.Path(), At(17, 12));
    EXPECT_DOUBLE_EQ(menu.manager->SecondsLeft(CoinType::Hard), 7200) << "now plus the longest hard delay";
    EXPECT_DOUBLE_EQ(menu.manager->SecondsLeft(CoinType::Soft), 600) << "a moment within reach is kept";
}

TEST(CoinsForAds, DamagedAndPartialFiles) {
    struct Case {
        const char* name;
        std::string bytes;
        double softLeft, hardLeft;
        bool movedAside;
    };
    const Case cases[] = {
        {"not XML", "<WatchAdsDateTime><GemsAds", 60, 120, true},
        {"another root", "<?xml version=\"1.0\"?><ArrayOfDailyQuest/>", 60, 120, true},
        {"a bad date", Record("yesterday", "2026-12-17T12:05:00+01:00"), 60, 120, true},
        // A missing element starts locked for its first delay; the other moment is kept.
        {"no coins moment", Record("2026-12-17T12:30:00+01:00", ""), 60, 1800, false},
        {"no gems moment", Record("", "2026-12-17T12:05:00+01:00"), 300, 120, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Testing::TempDir folder;
        Write(folder.Path(), c.bytes);
        Testing::LogCapture log;
        Menu menu(folder.Path(), At(17, 12));
        EXPECT_DOUBLE_EQ(menu.manager->SecondsLeft(CoinType::Soft), c.softLeft);
        EXPECT_DOUBLE_EQ(menu.manager->SecondsLeft(CoinType::Hard), c.hardLeft);
        EXPECT_EQ(std::filesystem::exists(folder.Path() / "WatchAdsDateTime.xml.damaged"), c.movedAside);
        if (c.movedAside) {
            EXPECT_TRUE(log.Contains("damaged"));
            std::ifstream aside(folder.Path() / "WatchAdsDateTime.xml.damaged", std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), c.bytes) << "kept as it was";
        }
        EXPECT_NE(menu.File().find("<CoinsAdsTime>2026-12-17T"), std::string::npos) << "a sound file again";
    }
}

TEST(CoinsForAds, ARewardStaysLockedAcrossAKilledGameAndAFailedWriteIsMadeGoodAtTheNextSave) {
    Testing::TempDir folder;
    {
        Menu menu(folder.Path(), At(17, 12));
        menu.clock->Advance(200);
        menu.manager->GrantAdReward(CoinType::Hard, AdsDateTimeManager::CounterRule::CountOn);
    }  // killed: no pause, no quit
    {
        Menu again(folder.Path(), At(17, 12, 3, 30));
        EXPECT_DOUBLE_EQ(again.manager->SecondsLeft(CoinType::Hard), 120 - 10) << "locked from the reward on";
        EXPECT_EQ(again.store->GetInt("HardCoinsForAds", 1), 2);
        EXPECT_EQ(again.profile->HardCoins(), Settings::PlayerProfile::DefaultHardCoins + 3);

        // The file cannot be replaced: the coins are still paid and the lock holds in memory.
        std::filesystem::remove(folder.Path() / "WatchAdsDateTime.xml");
        std::filesystem::create_directory(folder.Path() / "WatchAdsDateTime.xml");
        again.clock->Advance(4000);
        Testing::LogCapture log;
        EXPECT_EQ(again.manager->GrantAdReward(CoinType::Soft, AdsDateTimeManager::CounterRule::Cycle), 100);
        EXPECT_TRUE(log.Contains("could not be saved"));
        EXPECT_DOUBLE_EQ(again.manager->SecondsLeft(CoinType::Soft), 60);
        std::filesystem::remove(folder.Path() / "WatchAdsDateTime.xml");
        again.manager->OnApplicationPause(true);
        EXPECT_NE(again.File().find("<CoinsAdsTime>2026-12-17T13:11:10+01:00</CoinsAdsTime>"), std::string::npos)
            << again.File();
    }
}

TEST(CoinsForAds, RemoteDelaysAreKeptWithinAWeekAndRewardsAtZeroOrMore) {
    Testing::TempDir folder;
    Menu menu(folder.Path(), At(17, 12));
    auto* ads = Managers::Repository::AdRepository::Instance();
    ASSERT_NE(ads, nullptr);
    EXPECT_EQ(menu.manager->DelaySeconds(CoinType::Soft, 1), 60);
    EXPECT_GE(menu.manager->Reward(CoinType::Hard), 0);
    EXPECT_EQ(AdsDateTimeManager::MaxDelaySeconds, 604800);
}

// The counters are stored, so a hand edit or another build may leave anything there. A counter
// outside 1 to the count-on cap reads as the first advertisement, with one warning, and the
// next reward moves it on from there by either rule (a counter at the top of the int range
// once overflowed in the cycling rule).
TEST(CoinsForAds, StoredCountersOutsideTheirRangeReadAsTheFirstAdvertisement) {
    struct Case {
        int stored;
        AdsDateTimeManager::CounterRule rule;
    };
    const Case cases[] = {
        {0, AdsDateTimeManager::CounterRule::Cycle},
        {-5, AdsDateTimeManager::CounterRule::CountOn},
        {INT_MIN, AdsDateTimeManager::CounterRule::Cycle},
        {INT_MAX, AdsDateTimeManager::CounterRule::Cycle},
        {INT_MAX, AdsDateTimeManager::CounterRule::CountOn},
        {AdsDateTimeManager::MaxCounter + 1, AdsDateTimeManager::CounterRule::CountOn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Testing::TempDir folder;
        {
            Engine::PreferenceStore store(folder.Path());
            store.SetInt("SoftCoinsForAds", c.stored);
            store.Save();
        }
        Testing::LogCapture log;
        Menu menu(folder.Path(), At(17, 12));
        EXPECT_EQ(menu.manager->Counter(CoinType::Soft), 1);
        EXPECT_EQ(menu.manager->CoinsDuration(), 60);
        EXPECT_EQ(log.Count("'SoftCoinsForAds' holds " + std::to_string(c.stored)), 1u);
        menu.clock->Advance(4000);
        EXPECT_EQ(menu.manager->GrantAdReward(CoinType::Soft, c.rule), 100);
        EXPECT_DOUBLE_EQ(menu.manager->SecondsLeft(CoinType::Soft), 60);
        EXPECT_EQ(menu.store->GetInt("SoftCoinsForAds", 0), 2);
    }
}

// The cap of the counting-on rule holds: the counter stays there instead of growing on.
TEST(CoinsForAds, TheCountingOnCounterStopsAtItsCap) {
    Testing::TempDir folder;
    {
        Engine::PreferenceStore store(folder.Path());
        store.SetInt("HardCoinsForAds", AdsDateTimeManager::MaxCounter);
        store.Save();
    }
    Menu menu(folder.Path(), At(17, 12));
    EXPECT_EQ(menu.manager->Counter(CoinType::Hard), AdsDateTimeManager::MaxCounter);
    EXPECT_EQ(menu.manager->GemsDuration(), 7200);
    menu.clock->Advance(8000);
    menu.manager->GrantAdReward(CoinType::Hard, AdsDateTimeManager::CounterRule::CountOn);
    EXPECT_EQ(menu.store->GetInt("HardCoinsForAds", 0), AdsDateTimeManager::MaxCounter);
}

}  // namespace
