#pragma once
#include <cstdint>

namespace Engine {

// The engine's seeded generator (PCG32). Draw rules the game relies on:
//   Range(int a, int b)     a <= r < b; returns a when b <= a
//   Range(float a, float b) a <= r <= b (either bound may come out)
//   Value()                 0 <= r <= 1
class Random {
public:
    explicit Random(uint64_t seed = 0) { Seed(seed); }

    void Seed(uint64_t seed);
    uint64_t InitialSeed() const { return initialSeed; }

    uint32_t NextUInt();
    int Range(int minInclusive, int maxExclusive);
    float Range(float minInclusive, float maxInclusive);
    float Value();
    // A point on the unit circle's disc, uniform by area.
    void InsideUnitCircle(float& x, float& y);

private:
    uint64_t state = 0;
    uint64_t increment = 0;
    uint64_t initialSeed = 0;
};

}  // namespace Engine
