/*
 * Keeps one unlock moment for each of two coin types, turns it into the seconds left, and pays the
 * coins after a watched advertisement. Soft goes with CoinsAdsTime and Hard with GemsAdsTime
 * throughout; other types read as locked and pay nothing. The moments live in an XML file, while
 * the counter that selects the delay lives in the preferences. Awake loads the record and has
 * Settle correct it, and GrantAdReward then moves it forward, lock first, counter and coins after.
 */
#include "Ads/AdsDateTimeManager.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "Managers/Repository/AdRepository.h"
#include "Settings/PlayerProfile.h"
#include "Settings/Prefs.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/PlatformError.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/platform/XmlDocumentReader.h"
#include "engine/platform/XmlDocumentWriter.h"

namespace Development::Ads {

using Settings::CoinType;

namespace {

// These names are the file format. With another root name an existing file would be taken for
// damaged and moved aside; with another element name its moment would read as missing and lock
// again.
constexpr const char* RootName = "WatchAdsDateTime";
constexpr const char* GemsElement = "GemsAdsTime";
constexpr const char* CoinsElement = "CoinsAdsTime";

std::string FileOf(std::string_view name) { return std::string(name) + ".xml"; }

// The instant of a local reading, in ticks since 0001-01-01 UTC.
int64_t UtcTicks(const Engine::DateTime& t) {
    // A reading of 12:00 with an offset of 120 minutes becomes 10:00 UTC, so readings taken under
    // different offsets can be subtracted.
    return t.Ticks() - static_cast<int64_t>(t.OffsetMinutes()) * 60 * Engine::DateTime::TicksPerSecond;
}

// Any type but Soft gets the Hard key, so callers filter other types first. Both counter rules
// move the same stored number.
const char* CounterKey(CoinType type) {
    return type == CoinType::Soft ? Managers::Repository::AdRepository::SoftCoinsForAdsKey
                                  : Managers::Repository::AdRepository::HardCoinsForAdsKey;
}

}  // namespace

void AdsDateTimeManager::Awake() {
    adRepository = Engine::Ref<Managers::Repository::AdRepository>(Managers::Repository::AdRepository::Instance());
    // Loaded now, not at the first frame: the panels read it from their own first frame on.
    record = LoadAdsDateTime(WatchAdsFileName);
    // The file is written only when Settle changed something, so the new lock of a first start
    // survives a restart.
    if (Settle(*record)) Save();
}

// Writes even when nothing has changed, which gives a moment whose earlier write failed another
// chance.
void AdsDateTimeManager::OnApplicationPause(bool) { Save(); }

void AdsDateTimeManager::OnApplicationQuit() { Save(); }

Engine::DateTime AdsDateTimeManager::Now() const { return GetRuntime().Clock().Now(); }

const Managers::Repository::AdRepository* AdsDateTimeManager::Repository() const {
    return adRepository ? adRepository.Get() : Managers::Repository::AdRepository::Instance();
}

int AdsDateTimeManager::Counter(CoinType type) const {
    if (type != CoinType::Soft && type != CoinType::Hard) return 1;
    // Stored, so outside input: a counter below 1 or past the count-on cap reads as the first.
    return Settings::ReadStoredInt(Settings::Prefs(GetRuntime()), CounterKey(type), 1, 1, MaxCounter);
}

int AdsDateTimeManager::DelaySeconds(CoinType type, int advertisement) const {
    const auto* repository = Repository();
    if (!repository || (type != CoinType::Soft && type != CoinType::Hard)) return 0;
    const auto delay = repository->GetAdsDuration(type, advertisement).count();
    // Clamped while still 64 bits wide, so a huge delay cannot wrap when narrowed to int. Eight
    // days, 691200 seconds, becomes 604800, and a negative delay becomes 0.
    return static_cast<int>(std::clamp<int64_t>(delay, 0, MaxDelaySeconds));
}

// The delays need not rise from the first to the third, so the largest is taken.
int AdsDateTimeManager::LongestDelay(CoinType type) const {
    return std::max({DelaySeconds(type, 1), DelaySeconds(type, 2), DelaySeconds(type, 3)});
}

int AdsDateTimeManager::Reward(CoinType type) const {
    const auto* repository = Repository();
    if (!repository || (type != CoinType::Soft && type != CoinType::Hard)) return 0;
    // A negative configured reward counts as 0, so watching never takes coins away.
    return std::max(repository->GetCoinsReward(type), 0);
}

// Needs a record and one of the two types; GrantAdReward makes sure of both before calling.
Engine::DateTime& AdsDateTimeManager::UnlockOf(CoinType type) {
    return type == CoinType::Soft ? record->CoinsAdsTime : record->GemsAdsTime;
}

double AdsDateTimeManager::SecondsLeft(CoinType type) const {
    if (type != CoinType::Soft && type != CoinType::Hard) return static_cast<double>(MaxDelaySeconds);
    // At least 1, because a configured delay of 0 would otherwise read as unlocked while there is
    // no record.
    if (!record) return static_cast<double>(std::max(LongestDelay(type), 1));
    const Engine::DateTime& unlock = type == CoinType::Soft ? record->CoinsAdsTime : record->GemsAdsTime;
    return static_cast<double>(UtcTicks(unlock) - UtcTicks(Now())) / static_cast<double>(Engine::DateTime::TicksPerSecond);
}

std::string AdsDateTimeManager::FormatTimeLeft(double seconds) {
    // Written as a negated test so that NaN also gives zeros.
    if (!(seconds > 0)) return "00:00:00";
    // Whole milliseconds first, then the seconds are cut.
    const int64_t milliseconds = static_cast<int64_t>(std::nearbyint(std::min(seconds, 1e12) * 1000.0));
    // 90061.5 seconds are 90061500 ms, so 90061 whole seconds: 25 hours, 1 minute and 1 second,
    // shown as 01:01:01. Rounding to milliseconds first turns 59.9996 into 00:01:00.
    const int64_t whole = milliseconds / 1000;
    return fmt::format("{:02}:{:02}:{:02}", (whole / 3600) % 24, (whole / 60) % 60, whole % 60);
}

bool AdsDateTimeManager::Settle(WatchAdsDateTime& value) const {
    bool changed = false;
    // One reading serves both types, so their locks are measured from the same moment.
    const Engine::DateTime now = Now();
    for (CoinType type : {CoinType::Soft, CoinType::Hard}) {
        Engine::DateTime& unlock = type == CoinType::Soft ? value.CoinsAdsTime : value.GemsAdsTime;
        const int first = DelaySeconds(type, 1);
        const int longest = LongestDelay(type);
        // Tested first, because the minimum date lies in the past and would otherwise pass as
        // unlocked. Other moments in the past are left as they are, so an offer already open stays
        // open.
        if (unlock.Year() == 1) {
            unlock = now.AddSeconds(first);
            changed = true;
        } else if (static_cast<double>(UtcTicks(unlock) - UtcTicks(now)) / Engine::DateTime::TicksPerSecond > longest) {
            // With a longest delay of 600 seconds, a moment 7200 seconds ahead is pulled back to
            // 600.
            unlock = now.AddSeconds(longest);
            changed = true;
        }
    }
    return changed;
}

int AdsDateTimeManager::GrantAdReward(CoinType type, CounterRule rule) {
    if (type != CoinType::Soft && type != CoinType::Hard) return 0;
    if (!record) record = WatchAdsDateTime{};
    // Read before the counter moves: with 2 stored, this lock uses the second delay and the rule
    // then moves the counter to 3.
    const int n = Counter(type);
    // The lock first, on disk at once: a match in between or a killed game must not reopen it.
    UnlockOf(type) = Now().AddSeconds(DelaySeconds(type, n));
    unsaved = true;
    Save();
    // Cycle turns 3 into 1, and also any larger number that CountOn has left in the shared
    // counter. CountOn goes from 3 to 4 and stops at MaxCounter, so the number cannot overflow.
    const int next = rule == CounterRule::Cycle ? (n + 1 > 3 ? 1 : n + 1) : (n >= MaxCounter ? n : n + 1);
    Engine::PreferenceStore& prefs = Settings::Prefs(GetRuntime());
    prefs.SetInt(CounterKey(type), std::max(next, 1));
    const int reward = Reward(type);
    // The profile's write commits the counter with the coins.
    if (auto* profile = GetRuntime().FindObjectOfType<Settings::PlayerProfile>())
        profile->IncreaseCoins(type, reward);
    else
        prefs.Save();
    return reward;
}

void AdsDateTimeManager::Save() {
    if (!record) return;
    // A failed write leaves the flag set and the record in memory as it was, so the next Save
    // writes the same moments.
    unsaved = !SaveAdsDateTime(&*record, WatchAdsFileName);
}

std::string AdsDateTimeManager::Serialize(const WatchAdsDateTime& value) {
    Engine::XmlDocumentWriter document(RootName);
    document.Root().AddDateTime(GemsElement, value.GemsAdsTime).AddDateTime(CoinsElement, value.CoinsAdsTime);
    return document.ToString();
}

bool AdsDateTimeManager::SaveAdsDateTime(const WatchAdsDateTime* value, std::string_view fileName) {
    // Nothing to write counts as success; a missing data folder counts as failure.
    if (!value) return true;
    auto* folder = GetRuntime().GetSystem<Engine::DataFolder>();
    if (!folder) return false;
    try {
        folder->WriteFileAtomically(FileOf(fileName), Serialize(*value));
        return true;
    } catch (const std::exception& e) {
        Engine::Debug::LogWarning(fmt::format("the advertisement times could not be saved ({}); kept until the next save", e.what()));
        return false;
    }
}

WatchAdsDateTime AdsDateTimeManager::LoadAdsDateTime(std::string_view fileName) {
    WatchAdsDateTime value;
    auto* folder = GetRuntime().GetSystem<Engine::DataFolder>();
    const std::string file = FileOf(fileName);
    // No file is the normal case for a new player, so it gives a fresh record without a warning.
    if (!folder || !folder->Exists(file)) return value;
    try {
        const auto bytes = folder->ReadFile(file);
        // Thrown inside the try, so an unreadable file is handled like a damaged one.
        if (!bytes) throw Engine::DataError(file + ": cannot be read");
        const Engine::XmlDocumentReader document(*bytes, file, GetRuntime().Clock().Zone());
        const Engine::XmlElementReader root = document.Root();
        if (root.Name() != RootName)
            throw Engine::DataError(file + ": the root element is " + std::string(root.Name()) + ", not " + RootName);
        // A missing element leaves its moment at the minimum date (locked for a first delay).
        root.ReadDateTime(GemsElement, value.GemsAdsTime);
        root.ReadDateTime(CoinsElement, value.CoinsAdsTime);
        return value;
    } catch (const std::exception& e) {
        const std::string aside = file + ".damaged";
        Engine::Debug::LogWarning(fmt::format("{} is damaged ({}); moved aside as {}, the offers start locked", file, e.what(), aside));
        // An earlier damaged copy is removed first to free the name, so only the latest one is
        // kept.
        folder->RemoveFile(aside);
        folder->RenameFile(file, aside);
        // A new record, not value, which may already hold one moment if the second read threw.
        // Awake's Settle then locks both types for their first delay.
        return WatchAdsDateTime{};
    }
}

THICKET_COMPONENT(AdsDateTimeManager)

}  // namespace Development::Ads
