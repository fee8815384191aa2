#pragma once
#include <cstdint>

namespace Development::Character {

// The in-match level curve: leaving level L for L + 1 takes a total score of
// T(L) = sum of (200 + 50 i) for i = 1..L.
class LevelRepository {
public:
    LevelRepository() = delete;
    // T(level); 0 for levels below 1. Saturates at the int range, which only levels above 9263
    // exceed.
    static int GetExpToNewLevel(int level);
    // T(level) without saturation, for comparisons near the top of the range.
    static int64_t Threshold(int level);

private:
    // Width of the step from level - 1 to level.
    static int CalculateExp(int level) { return 50 * level + 200; }
};

}  // namespace Development::Character
