/*
 * Produces a repeatable number sequence from a seed. Every other draw is built on NextUInt, which
 * advances the state by one step, so the same seed repeats results only if the calls come in the
 * same order.
 */
#include "engine/core/Random.h"

#include <cmath>

namespace Engine {

void Random::Seed(uint64_t seed) {
    initialSeed = seed;
    state = 0;
    // The increment must be odd for the generator to reach its full period; seed 5 gives 11.
    increment = (seed << 1u) | 1u;
    NextUInt();
    state += 0x853c49e6748fea9bULL ^ seed;
    NextUInt();
}

uint32_t Random::NextUInt() {
    const uint64_t old = state;
    state = old * 6364136223846793005ULL + increment;
    const auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<uint32_t>(old >> 59u);
    // The mask turns a shift by 32, undefined for a 32-bit value, into 0 when rot is 0.
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Widened before subtracting, because the distance between two ints can overflow an int.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // Unbiased: reject the few draws that would favour low values.
    const uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
    uint64_t r;
    // With a span of 3 the limit is 4294967295, so only that one value is drawn again.
    do {
        r = NextUInt();
    } while (r >= limit);
    return static_cast<int>(static_cast<int64_t>(minInclusive) + static_cast<int64_t>(r % span));
}

float Random::Value() {
    // 24 random bits over 2^24 - 1 steps, so both 0 and 1 can come out exactly.
    return static_cast<float>(NextUInt() >> 8) / 16777215.0f;
}

float Random::Range(float minInclusive, float maxInclusive) {
    const float t = Value();
    const float r = minInclusive + (maxInclusive - minInclusive) * t;
    // Guard against rounding past the bounds.
    if (minInclusive <= maxInclusive) return r < minInclusive ? minInclusive : (r > maxInclusive ? maxInclusive : r);
    return r > minInclusive ? minInclusive : (r < maxInclusive ? maxInclusive : r);
}

void Random::InsideUnitCircle(float& x, float& y) {
    const float angle = Value() * 6.28318530718f;
    // The square root evens out the area: a draw of 0.25 gives radius 0.5, whose disc is a quarter
    // of the whole.
    const float radius = std::sqrt(Value());
    x = std::cos(angle) * radius;
    y = std::sin(angle) * radius;
}

}  // namespace Engine
