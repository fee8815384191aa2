#include "Environment/GrassAreas.h"

#include <utility>

namespace Development::Environment {

void GroupIntoAreas(const std::vector<Engine::Vector3>& positions, float radius, std::vector<int>& areaOf,
                    std::vector<std::vector<int>>& areas) {
    const size_t n = positions.size();
    areaOf.assign(n, -1);
    areas.clear();
    const float bound = radius * radius;
    // The path of tufts being grown from, each with the next index its neighbour scan looks at;
    // the same order as growing from each found neighbour at once and then scanning on.
    std::vector<std::pair<size_t, size_t>> path;
    for (size_t start = 0; start < n; ++start) {
        if (areaOf[start] >= 0) continue;
        const int area = static_cast<int>(areas.size());
        areas.emplace_back();
        areaOf[start] = area;
        areas.back().push_back(static_cast<int>(start));
        path.assign(1, {start, 0});
        while (!path.empty()) {
            auto& [from, next] = path.back();
            const Engine::Vector3 p = positions[from];
            size_t found = n;
            for (; next < n; ++next)
                if (areaOf[next] < 0 && (positions[next] - p).SqrMagnitude() <= bound) {
                    found = next++;
                    break;
                }
            if (found == n) {
                path.pop_back();
                continue;
            }
            areaOf[found] = area;
            areas[static_cast<size_t>(area)].push_back(static_cast<int>(found));
            path.emplace_back(found, 0);
        }
    }
}

}  // namespace Development::Environment
