#pragma once
#include <vector>

#include "engine/math/Vector3.h"

namespace Development::Environment {

// Groups tufts of grass into areas: tufts joined by chains of steps of at most `radius`
// (three-dimensional distance, the bound included) share an area; a lone tuft has one of its
// own. Areas are numbered in the order of their first tuft; within an area a tuft is taken
// into it from the tuft it was reached from, the first free one in list order first.
//
// Grown without recursion (a patch may hold hundreds of tufts). `areaOf` gets the area of each
// position; `areas` the positions' indices by area. Both are replaced. Quadratic in the count.
void GroupIntoAreas(const std::vector<Engine::Vector3>& positions, float radius, std::vector<int>& areaOf,
                    std::vector<std::vector<int>>& areas);

}  // namespace Development::Environment
