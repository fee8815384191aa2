// In-match score at the top of the int range.
#include <gtest/gtest.h>

#include <climits>

#include "Character/LevelRepository.h"
#include "Character/Score.h"
#include "support/TestSupport.h"

namespace {

using Development::Character::LevelRepository;

TEST(ScoreRangeTest, HugeScoresSaturateAndTheLevelStopsWhereTheThresholdsLeaveTheIntRange) {
    EXPECT_EQ(LevelRepository::GetExpToNewLevel(9263), 2147163400);
    EXPECT_EQ(LevelRepository::GetExpToNewLevel(9264), INT_MAX);  // 2147626800 does not fit
    EXPECT_EQ(LevelRepository::GetExpToNewLevel(INT_MAX), INT_MAX);

    Testing::TestRuntime t;
    auto* score = t.runtime.CreateObject("c").AddComponent<Development::Character::Score>();
    score->AddScore(INT_MAX - 10);
    EXPECT_EQ(score->CurrentLvl(), 9264);
    score->AddScore(1000);  // would wrap to a negative score
    EXPECT_EQ(score->CurrentScore(), INT_MAX);
    EXPECT_EQ(score->CurrentLvl(), 9264);
}

}  // namespace
