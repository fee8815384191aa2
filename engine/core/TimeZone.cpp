#include "engine/core/TimeZone.h"

#include <ctime>

#include "engine/core/DateTime.h"

namespace Engine {

namespace {
// Ticks of 1970-01-01 00:00 counted from 0001-01-01.
constexpr int64_t UnixEpochTicks = 621355968000000000;
constexpr int64_t TicksPerMinute = DateTime::TicksPerSecond * 60;
}  // namespace

int TimeZone::OffsetMinutesAtUtc(int64_t utcTicks) const {
    if (fixed) return fixedOffset;
    // Floor division, so instants before 1970 land in the right second.
    int64_t delta = utcTicks - UnixEpochTicks;
    int64_t seconds = delta / DateTime::TicksPerSecond;
    if (delta % DateTime::TicksPerSecond < 0) --seconds;
    const auto t = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (!localtime_r(&t, &local)) return 0;
    return static_cast<int>(local.tm_gmtoff / 60);
}

int TimeZone::OffsetMinutesAtLocal(int64_t localTicks) const {
    if (fixed) return fixedOffset;
    // Guess with the offset at the same reading taken as UTC, then correct once: right
    // everywhere except inside the hour a clock change skips or repeats.
    const int guess = OffsetMinutesAtUtc(localTicks);
    return OffsetMinutesAtUtc(localTicks - guess * TicksPerMinute);
}

}  // namespace Engine
