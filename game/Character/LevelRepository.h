#pragma once

namespace Development::Character {

// The in-match level curve: leaving level L for L + 1 takes a total score of
// T(L) = sum of (200 + 50 i) for i = 1..L.
class LevelRepository {
public:
    LevelRepository() = delete;
    // T(level); 0 for levels below 1.
    static int GetExpToNewLevel(int level);

private:
    // Width of the step from level - 1 to level.
    static int CalculateExp(int level) { return 50 * level + 200; }
};

}  // namespace Development::Character
