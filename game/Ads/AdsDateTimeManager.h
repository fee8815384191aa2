#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "Ads/WatchAdsDateTime.h"
#include "Settings/CoinType.h"
#include "engine/core/SceneObject.h"

namespace Development::Managers::Repository {
class AdRepository;
}
namespace Engine {
class DataFolder;
}

namespace Development::Ads {

// Owns the moments at which the coin advertisements unlock again, kept in the data folder as
// "WatchAdsDateTime.xml". The record is loaded when the menu is created, so every panel can read
// it from its first frame; a new player (or a missing moment) is locked for one full first delay.
// Moments are compared as instants: a change of the clock's zone or daylight saving moves nothing.
class AdsDateTimeManager : public Engine::Component {
public:
    static constexpr const char* WatchAdsFileName = "WatchAdsDateTime";
    static constexpr int MaxDelaySeconds = 7 * 24 * 3600;  // remote delays are clamped to a week
    // The advertisement counter counting on stops here.
    static constexpr int MaxCounter = 1'000'000;

    // How the advertisement counter of a coin type moves after a reward: the coins panel cycles
    // through the three delays (1, 2, 3, 1, ...); the menu's offer button counts on, so from the
    // third advertisement on every delay is the third.
    enum class CounterRule { Cycle, CountOn };

    // None until loaded (the manager loads it on creation).
    const WatchAdsDateTime* Record() const { return record ? &*record : nullptr; }

    // The current delay of a coin type in whole seconds, selected by its stored counter, 0..a week.
    int CoinsDuration() const { return DelaySeconds(Settings::CoinType::Soft, Counter(Settings::CoinType::Soft)); }
    int GemsDuration() const { return DelaySeconds(Settings::CoinType::Hard, Counter(Settings::CoinType::Hard)); }
    int DelaySeconds(Settings::CoinType type, int advertisement) const;
    // The stored 1-based number of the next advertisement of that type (1 to MaxCounter; a
    // stored value outside reads as 1, with one warning).
    int Counter(Settings::CoinType type) const;
    int Reward(Settings::CoinType type) const;

    // Seconds until the coin type unlocks (at or below 0: it is unlocked). Without a record:
    // locked, for the longest delay of the type.
    double SecondsLeft(Settings::CoinType type) const;
    bool IsAvailable(Settings::CoinType type) const { return SecondsLeft(type) <= 0; }
    // "hh:mm:ss" of a time left: hours of the day, whole days dropped, seconds cut.
    static std::string FormatTimeLeft(double seconds);

    // A rewarded advertisement of that type was watched: the new unlock moment is written to the
    // file at once, then the counter moves by `rule` and the coins are paid in one commit of the
    // preference store. A failed file write is logged; the coins are still paid and the moment
    // is written at the next save. Returns the coins paid.
    int GrantAdReward(Settings::CoinType type, CounterRule rule);

    // The record read from fileName + ".xml": a fresh one when there is no file. A damaged file is
    // moved aside (as "<file>.damaged") with a warning and reads as a fresh record.
    WatchAdsDateTime LoadAdsDateTime(std::string_view fileName);
    // Replaces the file with the record; false (logged) when it could not be written.
    bool SaveAdsDateTime(const WatchAdsDateTime* value, std::string_view fileName);
    // The stored form of a record.
    static std::string Serialize(const WatchAdsDateTime& value);

    void Awake() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

private:
    Engine::DateTime Now() const;
    // The one found on creation, else the current one (a menu built before the repositories).
    const Managers::Repository::AdRepository* Repository() const;
    Engine::DateTime& UnlockOf(Settings::CoinType type);
    int LongestDelay(Settings::CoinType type) const;
    // Missing moments lock for the first delay; moments further ahead than the longest delay
    // (a clock set back) are brought to now plus that delay.
    bool Settle(WatchAdsDateTime& value) const;
    void Save();

    Engine::Ref<Managers::Repository::AdRepository> adRepository;
    std::optional<WatchAdsDateTime> record;
    bool unsaved = false;  // the record differs from the file (a write failed)
};

}  // namespace Development::Ads
