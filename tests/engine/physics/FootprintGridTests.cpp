// The footprint grid offers exactly the boxes that overlap a search, each once, wherever the
// boxes stand and however large they are.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "engine/physics/FootprintGrid.h"

using Engine::PhysicsDetail::Body;
using Engine::PhysicsDetail::FootprintGrid;

namespace {

struct Rect {
    float minX, minZ, maxX, maxZ;
};

// Stand-ins for bodies: the grid only keeps and hands back the pointers.
struct Layout {
    std::vector<Rect> rects;
    std::vector<char> names;
    Body* Name(size_t i) { return reinterpret_cast<Body*>(names.data() + i); }
    size_t Index(const Body* b) const { return static_cast<size_t>(reinterpret_cast<const char*>(b) - names.data()); }
};

bool Overlap(const Rect& a, const Rect& q) {
    return a.minX <= q.maxX && a.maxX >= q.minX && a.minZ <= q.maxZ && a.maxZ >= q.minZ;
}

void Check(Layout& layout, FootprintGrid& grid, const std::vector<Rect>& searches) {
    layout.names.assign(layout.rects.size(), 0);
    grid.Begin();
    for (size_t i = 0; i < layout.rects.size(); ++i) {
        const Rect& r = layout.rects[i];
        grid.Add(layout.Name(i), r.minX, r.minZ, r.maxX, r.maxZ);
    }
    grid.Finish();
    for (const Rect& q : searches) {
        std::vector<int> offered(layout.rects.size(), 0);
        grid.Visit(q.minX, q.minZ, q.maxX, q.maxZ, [&](Body& b) { ++offered[layout.Index(&b)]; });
        for (size_t i = 0; i < layout.rects.size(); ++i) {
            const Rect& r = layout.rects[i];
            ASSERT_EQ(offered[i], Overlap(r, q) ? 1 : 0)
                << "box " << i << " (" << r.minX << ", " << r.minZ << ") - (" << r.maxX << ", " << r.maxZ << ") search ("
                << q.minX << ", " << q.minZ << ") - (" << q.maxX << ", " << q.maxZ << ")";
        }
    }
}

TEST(FootprintGrid, OffersEveryOverlappingBoxOnceAmongManyOfAllSizes) {
    std::mt19937 random(11);
    auto uniform = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(random); };
    Layout layout;
    // Small props, long walls, a ground far larger than a cell, one box exactly on cell lines.
    for (int i = 0; i < 300; ++i) {
        const float x = uniform(-60, 60), z = uniform(-40, 80), w = uniform(0, 3), d = uniform(0, 3);
        layout.rects.push_back({x, z, x + w, z + d});
    }
    for (int i = 0; i < 20; ++i) {
        const float x = uniform(-60, 60), z = uniform(-40, 80);
        layout.rects.push_back(i % 2 ? Rect{x, z, x + 30, z + 0.5f} : Rect{x, z, x + 0.5f, z + 30});
    }
    layout.rects.push_back({-100, -100, 100, 100});
    layout.rects.push_back({0, 0, 4, 4});
    layout.rects.push_back({5, 5, 5, 5});  // a point
    std::vector<Rect> searches;
    for (int i = 0; i < 2000; ++i) {
        const float x = uniform(-120, 120), z = uniform(-120, 120), s = uniform(0, 2);
        searches.push_back({x, z, x + s, z + s});
    }
    searches.push_back({4, 4, 4, 4});      // on a cell corner
    searches.push_back({5, 5, 5, 5});      // the point itself
    searches.push_back({-500, -500, 500, 500});
    searches.push_back({300, 300, 301, 301});  // beyond every box
    FootprintGrid grid;
    Check(layout, grid, searches);
}

TEST(FootprintGrid, FarFlungAndUnboundedBoxesAreStillFound) {
    const float inf = std::numeric_limits<float>::infinity();
    Layout layout;
    layout.rects = {{-1, -1, 1, 1},
                    {1e6f, 1e6f, 1e6f + 2, 1e6f + 2},  // a grid this wide gets coarse cells
                    {-inf, -2, inf, 2},                 // no place in a cell: offered to all
                    {std::nanf(""), 0, 1, 1}};          // never overlaps anything
    const std::vector<Rect> searches = {{0, 0, 0.5f, 0.5f}, {1e6f + 1, 1e6f + 1, 1e6f + 1.5f, 1e6f + 1.5f},
                                        {-7e5f, 1, -7e5f, 1}, {3, 3, 4, 4}};
    FootprintGrid grid;
    Check(layout, grid, searches);
}

TEST(FootprintGrid, BuiltAgainFromANewListForgetsTheOld) {
    Layout layout;
    layout.rects = {{0, 0, 1, 1}, {10, 10, 11, 11}};
    FootprintGrid grid;
    Check(layout, grid, {{0, 0, 20, 20}});
    layout.rects = {{10, 10, 11, 11}};
    Check(layout, grid, {{0, 0, 20, 20}, {0, 0, 1, 1}});
    layout.rects.clear();
    Check(layout, grid, {{0, 0, 20, 20}});
    EXPECT_EQ(grid.Count(), 0u);
}

}  // namespace
