#include "Character/LevelRepository.h"

namespace Development::Character {

int LevelRepository::GetExpToNewLevel(int level) {
    int total = 0;
    for (int i = 1; i <= level; ++i) total += CalculateExp(i);
    return total;
}

}  // namespace Development::Character
