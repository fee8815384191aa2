#pragma once
#include <string>

namespace Engine {

// What a rewarded advertisement grants, as the advertising network describes it. The game
// pays its own reward; this record is informational.
struct AdReward {
    std::string Label;
    int Amount = 0;
};

}  // namespace Engine
