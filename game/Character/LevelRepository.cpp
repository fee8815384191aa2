#include "Character/LevelRepository.h"

#include <climits>
#include <cstdint>

namespace Development::Character {

int64_t LevelRepository::Threshold(int level) {
    if (level < 1) return 0;
    // Far beyond any score an int holds; keeps the products below from overflowing.
    if (level > 1000000) return INT64_MAX;
    const int64_t l = level;
    return 200 * l + 25 * l * (l + 1);  // the sum of CalculateExp(i) for i = 1..level
}

int LevelRepository::GetExpToNewLevel(int level) {
    const int64_t threshold = Threshold(level);
    return threshold > INT_MAX ? INT_MAX : static_cast<int>(threshold);
}

}  // namespace Development::Character
