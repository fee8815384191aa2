#pragma once
// Internal to the physics layer.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Engine::PhysicsDetail {

struct Body;

// Boxes on the ground plane in square cells, for finding what stands near a point without
// walking the broadphase tree: the character mover asks it, each move, for the static bodies
// within reach. Built in one go from a list of boxes, kept until the list changes. A box is
// in every cell it covers; boxes covering very many cells (the ground) are kept aside and
// offered to every search. Searches allocate nothing.
class FootprintGrid {
public:
    // Starts a new list; the boxes added until Finish make the grid.
    void Begin();
    void Add(Body* body, float minX, float minZ, float maxX, float maxZ);
    void Finish();

    // Calls `fn(body)` once for every box that overlaps [minX, maxX] x [minZ, maxZ]: first
    // those kept aside, then cell by cell, each in the order added.
    template <class Fn>
    void Visit(float minX, float minZ, float maxX, float maxZ, Fn&& fn);

    size_t Count() const { return boxes.size(); }

    // Cells are this many metres wide, unless the boxes spread so far that a coarser grid
    // keeps the cell count bounded.
    static constexpr float CellSize = 4.0f;
    static constexpr int MaxCellsPerSide = 256;
    // A box covering more cells than this is offered to every search instead.
    static constexpr int MaxCellsPerBox = 64;

private:
    struct Box {
        Body* body = nullptr;
        float minX = 0, minZ = 0, maxX = 0, maxZ = 0;
        uint32_t seen = 0;  // the last search that offered it
    };
    bool Overlaps(const Box& b, float minX, float minZ, float maxX, float maxZ) const {
        return b.minX <= maxX && b.maxX >= minX && b.minZ <= maxZ && b.maxZ >= minZ;
    }
    // The cell column or row of a coordinate, clamped to the grid.
    int Column(float x) const;
    int Row(float z) const;

    std::vector<Box> boxes;
    std::vector<uint32_t> everywhere;  // boxes offered to every search
    std::vector<uint32_t> cellStart;   // per cell, where its boxes begin in `cellBoxes`; one more at the end
    std::vector<uint32_t> cellBoxes;
    std::vector<uint32_t> fill;  // used while building
    float originX = 0, originZ = 0, cell = CellSize;
    int columns = 0, rows = 0;
    uint32_t search = 0;
};

template <class Fn>
void FootprintGrid::Visit(float minX, float minZ, float maxX, float maxZ, Fn&& fn) {
    if (++search == 0) {
        for (Box& b : boxes) b.seen = 0;
        search = 1;
    }
    for (const uint32_t i : everywhere) {
        Box& b = boxes[i];
        if (Overlaps(b, minX, minZ, maxX, maxZ)) fn(*b.body);
    }
    if (columns == 0 || !(maxX >= originX) || !(maxZ >= originZ) || !(minX <= originX + cell * float(columns)) ||
        !(minZ <= originZ + cell * float(rows)))
        return;
    const int c0 = Column(minX), c1 = Column(maxX), r0 = Row(minZ), r1 = Row(maxZ);
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            const size_t at = static_cast<size_t>(r) * static_cast<size_t>(columns) + static_cast<size_t>(c);
            for (uint32_t k = cellStart[at]; k < cellStart[at + 1]; ++k) {
                Box& b = boxes[cellBoxes[k]];
                if (b.seen == search) continue;
                b.seen = search;
                if (Overlaps(b, minX, minZ, maxX, maxZ)) fn(*b.body);
            }
        }
}

}  // namespace Engine::PhysicsDetail
