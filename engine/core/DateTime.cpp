/*
 * Converts between calendar dates and a count of 100-nanosecond ticks, and moves clocks on. Dates
 * pass through a day number: building one adds the time of day and keeps the offset beside the
 * ticks, reading one back divides the ticks into days. Ticks hold local time, so work on elapsed
 * time must first take the offset away.
 */
#include "engine/core/DateTime.h"

#include <chrono>
#include <ctime>

namespace Engine {

namespace {

// Days from 0001-01-01 for a proleptic Gregorian date (Howard Hinnant's algorithm shifted
// from the Unix epoch).
constexpr int64_t DaysFromUnixEpochTo0001 = 719162;

int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years start in March here, which puts the leap day last; 1970-01-01 counts as month 10 of
    // 1969 and comes out as day 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;  // days since 1970-01-01
}

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing; the last term keeps day 146096, the end of the
    // 400-year cycle, in year 399 instead of 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(y + (month <= 2));
}

}  // namespace

DateTime DateTime::FromCivil(int year, int month, int day, int hour, int minute, int second, int64_t subSecondTicks,
                             int offsetMinutes) {
    const int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) +
                         DaysFromUnixEpochTo0001;
    // The parts are simply summed, so second 60 becomes the start of the next minute.
    const int64_t t = days * TicksPerDay + (static_cast<int64_t>(hour) * 3600 + minute * 60 + second) * TicksPerSecond +
                      subSecondTicks;
    return DateTime(t, offsetMinutes);
}

void DateTime::Civil(int& year, int& month, int& day) const {
    CivilFromDays(ticks / TicksPerDay - DaysFromUnixEpochTo0001, year, month, day);
}

int DateTime::Year() const {
    int y, m, d;
    Civil(y, m, d);
    return y;
}
int DateTime::Month() const {
    int y, m, d;
    Civil(y, m, d);
    return m;
}
int DateTime::Day() const {
    int y, m, d;
    Civil(y, m, d);
    return d;
}

DateTime SystemClock::Now() const {
    const auto now = std::chrono::system_clock::now();
    const auto sinceEpoch = std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count();
    const std::time_t seconds = static_cast<std::time_t>(sinceEpoch / 1'000'000'000);
    std::tm local{};
    localtime_r(&seconds, &local);
    const int offsetMinutes = static_cast<int>(local.tm_gmtoff / 60);
    // Nanoseconds left over from the whole second, in units of 100.
    const int64_t subTicks = (sinceEpoch % 1'000'000'000) / 100;
    return DateTime::FromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                     subTicks, offsetMinutes);
}

void FakeClock::Advance(double seconds) {
    constexpr int64_t ticksPerMinute = DateTime::TicksPerSecond * 60;
    // Adding in UTC lets the local reading jump: 01:59:30 at offset 60 plus 60 seconds, into
    // offset 120, gives 03:00:30.
    const int64_t utc = now.Ticks() - now.OffsetMinutes() * ticksPerMinute +
                        static_cast<int64_t>(seconds * DateTime::TicksPerSecond);
    const int offset = zone.OffsetMinutesAtUtc(utc);
    now = DateTime(utc + offset * ticksPerMinute, offset);
}

}  // namespace Engine
