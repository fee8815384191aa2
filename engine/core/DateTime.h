#pragma once
#include <compare>
#include <cstdint>
#include <optional>

#include "engine/core/TimeZone.h"

namespace Engine {

// A local calendar date and time with 100-nanosecond ticks counted from 0001-01-01 00:00,
// and the UTC offset (minutes) that was in force at that moment. Comparisons use local ticks.
class DateTime {
public:
    static constexpr int64_t TicksPerSecond = 10'000'000;
    static constexpr int64_t TicksPerDay = TicksPerSecond * 86400;

    constexpr DateTime() = default;
    constexpr DateTime(int64_t localTicks, int offsetMinutes) : ticks(localTicks), offset(offsetMinutes) {}
    static DateTime FromCivil(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                              int64_t subSecondTicks = 0, int offsetMinutes = 0);
    static constexpr DateTime MinValue() { return DateTime(0, 0); }

    int64_t Ticks() const { return ticks; }
    int OffsetMinutes() const { return offset; }
    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const { return static_cast<int>((ticks % TicksPerDay) / (TicksPerSecond * 3600)); }
    int Minute() const { return static_cast<int>((ticks % (TicksPerSecond * 3600)) / (TicksPerSecond * 60)); }
    int Second() const { return static_cast<int>((ticks % (TicksPerSecond * 60)) / TicksPerSecond); }
    int64_t SubSecondTicks() const { return ticks % TicksPerSecond; }
    // Midnight of the same day.
    DateTime Date() const { return DateTime(ticks - ticks % TicksPerDay, offset); }

    DateTime AddDays(double days) const { return DateTime(ticks + static_cast<int64_t>(days * TicksPerDay), offset); }
    DateTime AddSeconds(double seconds) const {
        return DateTime(ticks + static_cast<int64_t>(seconds * TicksPerSecond), offset);
    }
    // Seconds from `other` to this (positive when this is later).
    double SecondsSince(const DateTime& other) const {
        return static_cast<double>(ticks - other.ticks) / static_cast<double>(TicksPerSecond);
    }

    auto operator<=>(const DateTime& o) const { return ticks <=> o.ticks; }
    bool operator==(const DateTime& o) const { return ticks == o.ticks; }

private:
    void Civil(int& year, int& month, int& day) const;

    int64_t ticks = 0;
    int offset = 0;
};

// Where local date and time come from; tests put in a fake one. The zone is the one the
// clock's local times belong to: stored times are read back into it, and a date some days
// ahead takes its offset from it.
class IClock {
public:
    virtual ~IClock() = default;
    virtual DateTime Now() const = 0;
    virtual TimeZone Zone() const = 0;
};

// The machine's clock and time zone.
class SystemClock final : public IClock {
public:
    DateTime Now() const override;
    TimeZone Zone() const override { return TimeZone::System(); }
};

// A clock that only moves when told to. Its zone is a fixed one at the start's offset unless
// one is given (the machine's, to follow its daylight-saving changes).
class FakeClock final : public IClock {
public:
    explicit FakeClock(DateTime start, std::optional<TimeZone> zone = std::nullopt)
        : now(start), zone(zone.value_or(TimeZone::Fixed(start.OffsetMinutes()))) {}
    DateTime Now() const override { return now; }
    TimeZone Zone() const override { return zone; }
    void Set(DateTime value) { now = value; }
    // Moves on by elapsed time; the local reading takes the zone's offset at the new moment.
    void Advance(double seconds);

private:
    DateTime now;
    TimeZone zone;
};

}  // namespace Engine
