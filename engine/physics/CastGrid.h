#pragma once
// Internal to the physics layer (Bullet types), like WorldImpl.h.
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/physics/StaticShapeTree.h"

namespace Engine::PhysicsDetail {

struct Body;

// The bodies that move (characters, projectiles, kinematic bodies), for ray casts and sweeps:
// each kept in the square cell of the ground plane that holds the centre of its broadphase box
// (its leaf in Bullet's trees), with a copy of that box. The world files a body again whenever
// Bullet's box of it may have changed (a refresh, a character's move, a step), so the copy is
// never smaller than the box Bullet's own walk tests. A cast walks the cells along its line,
// nearest first, and stops at the first cell it enters beyond the closest hit so far, where
// Bullet's walk visits every moving box along the whole line. Boxes wider than half a cell
// and bodies off the grid are kept in a list offered to every cast. Filing and walking allocate
// nothing once the storage has grown to the crowd.
class CastGrid {
public:
    static constexpr float CellSize = 4.0f;
    // While few bodies are filed, casts look at each of them by its broadphase box as it is, and
    // the grid does not follow their boxes; past MostUntracked it starts to (every box filed
    // afresh), below LeastTracked it stops.
    static constexpr size_t MostUntracked = 32, LeastTracked = 16;
    bool Tracking() const { return tracking; }
    void SetTracking(bool on) { tracking = on; }
    // A box whose half-width on the ground plane is more than this goes in the list for every cast.
    static constexpr float MostHalfWidth = 0.5f * CellSize;
    static constexpr int MaxCellsPerSide = 256;
    static constexpr uint32_t None = ~0u;

    // Lays the cells over [minX, maxX] x [minZ, maxZ]; the bodies filed stay filed, each in the
    // cell it now belongs to.
    void Layout(float minX, float minZ, float maxX, float maxZ);
    bool LaidOut() const { return columns > 0; }
    // Whether the cells cover [minX, maxX] x [minZ, maxZ].
    bool Covers(float minX, float minZ, float maxX, float maxZ) const {
        return columns > 0 && minX >= originX && minZ >= originZ && maxX < originX + cell * float(columns) &&
               maxZ < originZ + cell * float(rows);
    }

    // Files a body under the box [low, high], or moves it to where that box belongs; `slot`
    // is the body's own record of its place (None while not filed).
    void File(Body* body, uint32_t& slot, const btVector3& low, const btVector3& high);
    void Unfile(uint32_t& slot);
    // The box a body is filed under.
    const btVector3& Low(uint32_t slot) const { return entries[slot].low; }
    const btVector3& High(uint32_t slot) const { return entries[slot].high; }
    // Every body filed, by its slot: Body(slot) is null for a free slot.
    uint32_t Slots() const { return static_cast<uint32_t>(entries.size()); }
    Body* BodyAt(uint32_t slot) const { return entries[slot].body; }
    size_t Count() const { return members.size(); }
    // Every body filed, packed.
    const std::vector<Body*>& Members() const { return members; }
    // Bodies in the list for every cast because they stand off the grid (not for their width).
    size_t OffGrid() const { return offGrid; }

    // The bodies that joined, changed or left since the last TakeChanged, each once (kept by
    // the world: a body told here lives until its proxy is freed, which forgets it).
    void Changed(const Body& body);
    void Forget(const Body& body);
    std::vector<Body*>& TakeChanged() { return changed; }

    // While tracking: calls visit(body) for every body filed under a box the line may meet (CastLine::
    // EntersLoosely) that it does not enter beyond reach() (world units along the line; asked
    // again before each cell and each box, so a closer hit shortens the walk).
    template <class Reach, class Visit>
    void Walk(const CastLine& line, Reach&& reach, Visit&& visit) const;

private:
    struct Entry {
        Body* body = nullptr;
        btVector3 low{0, 0, 0}, high{0, 0, 0};
        uint32_t list = 0;  // the cell, or `cells` for the list offered to every cast
        uint32_t prev = None, next = None;
        uint32_t member = None;  // in `members`
        bool offGrid = false;
    };
    // Beyond the half-width of the boxes in cells, how much further a line looks to each side
    // (world units): more than CastLine::Loose and the rounding of the cell arithmetic.
    static constexpr btScalar Margin = 0.25f;

    uint32_t ListOf(const btVector3& low, const btVector3& high, bool& offGrid) const;
    void Link(uint32_t slot, uint32_t list);
    void Unlink(uint32_t slot);
    // The cell index of a coordinate along x (axis 0) or z (axis 2), clamped to the grid.
    int Index(int axis, btScalar at) const {
        const btScalar i = (at - (axis == 0 ? originX : originZ)) * inverseCell;
        const int count = axis == 0 ? columns : rows;
        return i >= 0 ? (i < btScalar(count) ? static_cast<int>(i) : count - 1) : 0;
    }
    template <class Reach, class Visit>
    void Offer(uint32_t slot, const CastLine& line, Reach& reach, Visit& visit) const {
        for (; slot != None; slot = entries[slot].next) {
            const Entry& e = entries[slot];
            btScalar entry = 0;
            if (line.EntersLoosely(e.low, e.high, entry) && entry <= reach()) visit(e.body);
        }
    }

    std::vector<Entry> entries;
    std::vector<Body*> changed;
    std::vector<Body*> members;
    std::vector<uint32_t> freeSlots;
    std::vector<uint32_t> heads;  // per cell the first entry, then the list for every cast
    float originX = 0, originZ = 0, cell = CellSize, inverseCell = 1 / CellSize;
    int columns = 0, rows = 0;
    uint32_t cells = 0;
    size_t inCells = 0, offGrid = 0;
    bool tracking = false;
};

template <class Reach, class Visit>
void CastGrid::Walk(const CastLine& line, Reach&& reach, Visit&& visit) const {
    if (heads.empty()) return;
    Offer(heads[cells], line, reach, visit);
    if (inCells == 0) return;
    // Along the axis the line runs most along (a), cell column by column (slabs), nearest
    // first; in each, the cells across (b) that the line, grown by the swept shape, the
    // half-width of the boxes in cells and the margin, covers while it crosses the slab.
    const int a = std::fabs(line.direction.x()) >= std::fabs(line.direction.z()) ? 0 : 2;
    const int b = 2 - a;
    const btScalar grow = MostHalfWidth + Margin;
    const btScalar da = line.direction[a], db = line.direction[b];
    const btScalar pa = line.from[a], pb = line.from[b];
    const btScalar length = line.length;
    const btScalar lowA = line.shapeLow[a] - grow, highA = line.shapeHigh[a] + grow;
    const btScalar lowB = line.shapeLow[b] - grow, highB = line.shapeHigh[b] + grow;
    const btScalar endA = pa + da * length;
    const btScalar spanLow = btMin(pa, endA) + lowA, spanHigh = btMax(pa, endA) + highA;
    const btScalar originA = a == 0 ? originX : originZ, originB = a == 0 ? originZ : originX;
    const int countA = a == 0 ? columns : rows, countB = a == 0 ? rows : columns;
    const btScalar sizeA = cell * btScalar(countA), sizeB = cell * btScalar(countB);
    if (!(spanHigh >= originA) || !(spanLow <= originA + sizeA)) return;
    const int i0 = Index(a, spanLow), i1 = Index(a, spanHigh);
    const int step = da < 0 ? -1 : 1;
    const int last = step > 0 ? i1 : i0;
    // Where along the line the grown line's front and back cross a slab's near and far sides.
    const btScalar inverseA = da != 0 ? 1 / da : 0;
    const btScalar nearSide = (da > 0 ? -highA : cell - lowA) - pa, farSide = (da > 0 ? cell - lowA : -highA) - pa;
    for (int i = step > 0 ? i0 : i1;; i += step) {
        btScalar enter = 0, leave = length;
        if (da != 0) {
            const btScalar slabLow = originA + cell * btScalar(i);
            enter = btMin(btMax((slabLow + nearSide) * inverseA, btScalar(0)), length);
            leave = btMin(btMax((slabLow + farSide) * inverseA, btScalar(0)), length);
        }
        if (enter > reach()) return;
        const btScalar q0 = pb + db * enter, q1 = pb + db * leave;
        const btScalar across0 = btMin(q0, q1) + lowB, across1 = btMax(q0, q1) + highB;
        if (across1 >= originB && across0 <= originB + sizeB) {
            const int j0 = Index(b, across0), j1 = Index(b, across1);
            for (int j = j0; j <= j1; ++j) {
                const uint32_t at = a == 0 ? static_cast<uint32_t>(j * columns + i) : static_cast<uint32_t>(i * columns + j);
                Offer(heads[at], line, reach, visit);
            }
        }
        if (i == last) return;
    }
}

// Bullet's broadphase, telling the cast grid of every box it refreshes and every proxy it
// frees, so the grid never holds a box smaller than Bullet's nor a body that is gone.
class CastBroadphase : public btDbvtBroadphase {
public:
    explicit CastBroadphase(CastGrid& g) : grid(g) {}
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    // Files the body again under its leaf's box, if it is filed and the box changed.
    void Refile(const btBroadphaseProxy& proxy);

private:
    CastGrid& grid;
};

}  // namespace Engine::PhysicsDetail
