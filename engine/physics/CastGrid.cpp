/*
 * Files bodies by the centre of their box in a flat grid over x and z, each cell a doubly linked
 * list threaded through `entries`. One more list, numbered `cells`, takes the boxes that are too
 * wide or off the grid. CastBroadphase keeps the filed boxes equal to the leaves of Bullet's tree
 * as proxies move and go. Layout may run at any time and files the live entries anew.
 */
#include "engine/physics/CastGrid.h"

#include <algorithm>

#include "engine/physics/WorldImpl.h"

namespace Engine::PhysicsDetail {

void CastGrid::Layout(float minX, float minZ, float maxX, float maxZ) {
    cell = CellSize;
    const float width = std::max(maxX - minX, 0.0f), depth = std::max(maxZ - minZ, 0.0f);
    while (width / cell >= float(MaxCellsPerSide) || depth / cell >= float(MaxCellsPerSide)) cell *= 2;
    inverseCell = 1 / cell;
    // The origin is snapped down to a whole cell: with a cell of 4, a span from 10 to 21 starts at
    // 8 and takes 4 columns, up to 24.
    originX = std::floor(minX / cell) * cell;
    originZ = std::floor(minZ / cell) * cell;
    columns = static_cast<int>((maxX - originX) / cell) + 1;
    rows = static_cast<int>((maxZ - originZ) / cell) + 1;
    cells = static_cast<uint32_t>(columns * rows);
    heads.assign(cells + 1, None);
    inCells = offGrid = 0;
    for (uint32_t slot = 0; slot < entries.size(); ++slot) {
        Entry& e = entries[slot];
        if (!e.body) continue;
        e.prev = e.next = None;
        e.offGrid = false;
        // ListOf sets `e.offGrid` while the argument is evaluated, before Link counts it.
        Link(slot, ListOf(e.low, e.high, e.offGrid));
    }
}

uint32_t CastGrid::ListOf(const btVector3& low, const btVector3& high, bool& outside) const {
    outside = columns == 0;
    if (columns == 0) return cells;
    // A box this wide goes to the extra list without counting as off the grid.
    if (high.x() - low.x() > 2 * MostHalfWidth || high.z() - low.z() > 2 * MostHalfWidth) return cells;
    const btScalar x = (low.x() + high.x()) * btScalar(0.5), z = (low.z() + high.z()) * btScalar(0.5);
    // As CastGrid::Index finds cells; also a box that is not finite is off the grid.
    const btScalar i = (x - originX) * inverseCell, j = (z - originZ) * inverseCell;
    if (!(i >= 0 && i < btScalar(columns) && j >= 0 && j < btScalar(rows))) {
        outside = true;
        return cells;
    }
    // Cells are numbered row by row: with 10 columns, column 3 of row 2 is 23.
    return static_cast<uint32_t>(static_cast<int>(j)) * static_cast<uint32_t>(columns) +
           static_cast<uint32_t>(static_cast<int>(i));
}

void CastGrid::Link(uint32_t slot, uint32_t list) {
    Entry& e = entries[slot];
    e.list = list;
    e.prev = None;
    e.next = heads[list];
    if (e.next != None) entries[e.next].prev = slot;
    heads[list] = slot;
    if (list != cells) ++inCells;
    if (e.offGrid) ++offGrid;
}

// Must run while `list` and `offGrid` still hold what Link counted, or the totals drift.
void CastGrid::Unlink(uint32_t slot) {
    Entry& e = entries[slot];
    if (e.prev != None)
        entries[e.prev].next = e.next;
    else
        heads[e.list] = e.next;
    if (e.next != None) entries[e.next].prev = e.prev;
    e.prev = e.next = None;
    if (e.list != cells) --inCells;
    if (e.offGrid) --offGrid;
}

void CastGrid::File(Body* body, uint32_t& slot, const btVector3& low, const btVector3& high) {
    if (heads.empty()) heads.assign(1, None);  // not laid out yet: every body in the one list
    if (slot == None) {
        if (freeSlots.empty()) {
            slot = static_cast<uint32_t>(entries.size());
            entries.emplace_back();
        } else {
            slot = freeSlots.back();
            freeSlots.pop_back();
        }
        // Taken only after `entries` may have grown, since growth moves the entries.
        Entry& e = entries[slot];
        e.body = body;
        e.low = low;
        e.high = high;
        Link(slot, ListOf(low, high, e.offGrid));
        e.member = static_cast<uint32_t>(members.size());
        members.push_back(body);
        return;
    }
    Entry& e = entries[slot];
    e.low = low;
    e.high = high;
    bool outside = false;
    const uint32_t list = ListOf(low, high, outside);
    // Most of the work is saved when a box moves within its cell: only its bounds change.
    if (list == e.list && outside == e.offGrid) return;
    Unlink(slot);
    e.offGrid = outside;
    Link(slot, list);
}

void CastGrid::Unfile(uint32_t& slot) {
    if (slot == None) return;
    Unlink(slot);
    Entry& e = entries[slot];
    // The last member fills the gap, so `members` stays dense: removing A from A, B, C leaves C,
    // B. The moved body's entry is found through its `castSlot`, so that must be the slot it was
    // filed with.
    if (e.member + 1 != members.size()) {
        Body* moved = members.back();
        members[e.member] = moved;
        entries[moved->castSlot].member = e.member;
    }
    members.pop_back();
    e.body = nullptr;
    e.member = None;
    freeSlots.push_back(slot);
    slot = None;
}

void CastGrid::Changed(const Body& body) {
    // The flag keeps a body in `changed` at most once, and lets Forget skip the search when it is
    // not there.
    if (body.castPending) return;
    // The world's bodies are its own, never const: the world tells of them through const views.
    Body& b = const_cast<Body&>(body);
    b.castPending = true;
    changed.push_back(&b);
}

void CastGrid::Forget(const Body& body) {
    if (!body.castPending) return;
    std::erase(changed, &body);
    const_cast<Body&>(body).castPending = false;
}

void CastBroadphase::Refile(const btBroadphaseProxy& proxy) {
    if (!grid.Tracking()) return;
    Body* body = BodyOf(static_cast<const btCollisionObject*>(proxy.m_clientObject));
    // A body that has not been filed is left alone; only known ones are moved.
    if (!body || body->castSlot == CastGrid::None) return;
    const btDbvtVolume& leaf = static_cast<const btDbvtProxy&>(proxy).leaf->volume;
    if (grid.Low(body->castSlot) == leaf.Mins() && grid.High(body->castSlot) == leaf.Maxs()) return;
    grid.File(body, body->castSlot, leaf.Mins(), leaf.Maxs());
}

void CastBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                             btDispatcher* dispatcher) {
    // Goes first, because Refile reads the box from the tree's leaf, which can differ from the one
    // passed in.
    btDbvtBroadphase::setAabb(proxy, aabbMin, aabbMax, dispatcher);
    Refile(*proxy);
}

void CastBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    // The body is taken out of the grid and the `changed` list while the proxy can still be read;
    // the base call then gives the proxy up.
    if (Body* body = BodyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject))) {
        grid.Unfile(body->castSlot);
        grid.Forget(*body);
    }
    btDbvtBroadphase::destroyProxy(proxy, dispatcher);
}

}  // namespace Engine::PhysicsDetail
