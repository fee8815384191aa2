#pragma once
#include <cstdint>

namespace Engine {

// The offset from UTC in force at a moment: the machine's zone (with its daylight-saving rules)
// or a fixed offset (tests, files from elsewhere).
class TimeZone {
public:
    static TimeZone System() { return TimeZone(); }
    static TimeZone Fixed(int offsetMinutes) { return TimeZone(offsetMinutes); }

    // `utcTicks`: 100-ns ticks from 0001-01-01 00:00 UTC. Minutes east of UTC.
    int OffsetMinutesAtUtc(int64_t utcTicks) const;
    // The offset of a local wall-clock time of this zone (at a change of offset, either of
    // the two candidates).
    int OffsetMinutesAtLocal(int64_t localTicks) const;

private:
    TimeZone() = default;
    explicit TimeZone(int fixedMinutes) : fixed(true), fixedOffset(fixedMinutes) {}

    bool fixed = false;
    int fixedOffset = 0;
};

}  // namespace Engine
