/*
 * Sorts flat x/z boxes into a uniform grid whose cells share one packed index array. The calls go
 * in order: Begin empties it, Add collects boxes, and Finish sizes the grid and fills it. The
 * boxes of a cell lie in cellBoxes from its cellStart entry up to the next one. Boxes that can't
 * be placed, or that would cover too many cells, are listed in everywhere instead.
 */
#include "engine/physics/FootprintGrid.h"

#include <algorithm>
#include <cmath>

namespace Engine::PhysicsDetail {

void FootprintGrid::Begin() {
    boxes.clear();
    everywhere.clear();
    cellStart.clear();
    cellBoxes.clear();
    columns = rows = 0;
}

void FootprintGrid::Add(Body* body, float minX, float minZ, float maxX, float maxZ) {
    Box b;
    b.body = body;
    b.minX = minX;
    b.minZ = minZ;
    b.maxX = maxX;
    b.maxZ = maxZ;
    boxes.push_back(b);
}

// Truncation is the floor where it is reached (past the origin); off the grid, or not a
// number, is the first cell.
int FootprintGrid::Column(float x) const {
    const float c = (x - originX) / cell;
    // Written as !(c > 0) so that NaN also lands in cell 0; the upper limit is tested before the
    // cast because converting a float too large for int is undefined.
    return !(c > 0) ? 0 : c >= float(columns - 1) ? columns - 1 : static_cast<int>(c);
}

int FootprintGrid::Row(float z) const {
    const float r = (z - originZ) / cell;
    return !(r > 0) ? 0 : r >= float(rows - 1) ? rows - 1 : static_cast<int>(r);
}

void FootprintGrid::Finish() {
    search = 0;
    for (Box& b : boxes) b.seen = 0;
    auto finite = [](const Box& b) {
        return std::isfinite(b.minX) && std::isfinite(b.minZ) && std::isfinite(b.maxX) && std::isfinite(b.maxZ) &&
               b.minX <= b.maxX && b.minZ <= b.maxZ;
    };
    // The grid spans the boxes that can be placed in cells; the others go aside.
    float lowX = 0, lowZ = 0, highX = 0, highZ = 0;
    bool any = false;
    for (const Box& b : boxes) {
        if (!finite(b)) continue;
        lowX = any ? std::min(lowX, b.minX) : b.minX;
        lowZ = any ? std::min(lowZ, b.minZ) : b.minZ;
        highX = any ? std::max(highX, b.maxX) : b.maxX;
        highZ = any ? std::max(highZ, b.maxZ) : b.maxZ;
        any = true;
    }
    if (any) {
        cell = CellSize;
        // Doubling until both ratios are below the limit keeps the counts within MaxCellsPerSide,
        // since a ratio of 2.5 truncates to 2 and makes 3 columns.
        while ((highX - lowX) / cell >= float(MaxCellsPerSide) || (highZ - lowZ) / cell >= float(MaxCellsPerSide))
            cell *= 2;
        originX = lowX;
        originZ = lowZ;
        columns = static_cast<int>((highX - lowX) / cell) + 1;
        rows = static_cast<int>((highZ - lowZ) / cell) + 1;
        cellStart.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows) + 1, 0);
    }
    // Two passes: count each cell's boxes, then place them.
    auto span = [&](const Box& b, int& c0, int& c1, int& r0, int& r1) {
        c0 = Column(b.minX);
        c1 = Column(b.maxX);
        r0 = Row(b.minZ);
        r1 = Row(b.maxZ);
        return (c1 - c0 + 1) * (r1 - r0 + 1) <= MaxCellsPerBox;
    };
    int c0 = 0, c1 = 0, r0 = 0, r1 = 0;
    for (uint32_t i = 0; i < boxes.size(); ++i) {
        const Box& b = boxes[i];
        if (!any || !finite(b) || !span(b, c0, c1, r0, r1)) {
            everywhere.push_back(i);
            continue;
        }
        // Counts go one slot past their cell so the running sum turns them into starts: counts 2,
        // 0, 3 are stored as 0, 2, 0, 3 and become 0, 2, 2, 5, the last being the total.
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) ++cellStart[static_cast<size_t>(r * columns + c) + 1];
    }
    if (!any) return;
    for (size_t at = 1; at < cellStart.size(); ++at) cellStart[at] += cellStart[at - 1];
    cellBoxes.resize(cellStart.back());
    fill.assign(cellStart.begin(), cellStart.end() - 1);  // each cell's next free place
    for (uint32_t i = 0; i < boxes.size(); ++i) {
        const Box& b = boxes[i];
        // Must accept the same boxes as the counting pass, or writes would run into the next
        // cell's places.
        if (!finite(b) || !span(b, c0, c1, r0, r1)) continue;
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) cellBoxes[fill[static_cast<size_t>(r * columns + c)]++] = i;
    }
}

}  // namespace Engine::PhysicsDetail
