#pragma once
// Internal to the physics layer (Bullet types), like WorldImpl.h.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <vector>

namespace Engine::PhysicsDetail {

struct Body;
class SweepShapeMemo;

// A ray, or a convex shape swept without turning much, as Bullet's broadphase walks it
// (btDbvtBroadphase::rayTest, called by btCollisionWorld::rayTest and convexSweepTest): the line
// from `from` along a unit direction, given as its inverse and signs, `length` world units long;
// every box it is tested against is first grown by the swept shape's own box about its centre
// (nothing for a ray). The numbers are worked out as Bullet works them out, so Meets gives
// Bullet's own answer for a box.
struct CastLine {
    btVector3 from{0, 0, 0}, to{0, 0, 0};
    btVector3 direction{0, 0, 0};  // unit, or zero for a sweep that does not move
    btVector3 inverse{0, 0, 0};
    unsigned signs[3] = {0, 0, 0};
    btScalar length = 0;
    btVector3 shapeLow{0, 0, 0}, shapeHigh{0, 0, 0};
    // For Enters: where the line starts as seen by the near and the far side of a box, the
    // swept shape's box taken into account.
    btVector3 nearFrom{0, 0, 0}, farFrom{0, 0, 0};
    // The same for boxes grown by `Loose` on every side (see EntersLoosely).
    btVector3 nearLoose{0, 0, 0}, farLoose{0, 0, 0};
    static constexpr btScalar Loose = 0.1f;
    // How far from its centre the swept shape reaches (0 for a ray).
    btScalar shapeReach = 0;

    // False when the numbers are not all finite (a ray of no length has no direction): such a
    // cast is left to Bullet's own walk.
    bool ForRay(const btVector3& rayFrom, const btVector3& rayTo);
    // `memo`: where the swept shape's own numbers are kept between sweeps, or null.
    bool ForSweep(const btConvexShape& shape, const btTransform& sweepFrom, const btTransform& sweepTo,
                  SweepShapeMemo* memo = nullptr);

    // Bullet's own test of a box: whether the line meets it within its length.
    bool Meets(const btVector3& low, const btVector3& high) const {
        const btVector3 bounds[2] = {low - shapeHigh, high - shapeLow};
        btScalar entry = 1;
        return btRayAabb2(from, inverse, signs, bounds, entry, 0, length);
    }
    // The same, rounded its own way, for boxes grown well beyond what Bullet tests; `entry`:
    // world units from `from` to where the line goes in (negative when it starts inside).
    bool Enters(const btVector3 bounds[2], btScalar& entry) const {
        const btScalar x0 = (bounds[signs[0]].x() - nearFrom.x()) * inverse.x();
        const btScalar x1 = (bounds[1 - signs[0]].x() - farFrom.x()) * inverse.x();
        const btScalar y0 = (bounds[signs[1]].y() - nearFrom.y()) * inverse.y();
        const btScalar y1 = (bounds[1 - signs[1]].y() - farFrom.y()) * inverse.y();
        const btScalar z0 = (bounds[signs[2]].z() - nearFrom.z()) * inverse.z();
        const btScalar z1 = (bounds[1 - signs[2]].z() - farFrom.z()) * inverse.z();
        entry = btMax(x0, btMax(y0, z0));
        const btScalar exit = btMin(x1, btMin(y1, z1));
        return entry <= exit && entry <= length && exit >= 0;
    }
    // Whether the line may meet the box [low, high] grown by Loose on every side: true whenever
    // Meets is true for [low, high].
    bool EntersLoosely(const btVector3& low, const btVector3& high) const {
        btScalar entry = 0;
        return EntersLoosely(low, high, entry);
    }
    // The same, with `entry`: world units from `from` to where the line goes into the grown box.
    bool EntersLoosely(const btVector3& low, const btVector3& high, btScalar& entry) const {
        const btScalar x0 = ((signs[0] ? high : low).x() - nearLoose.x()) * inverse.x();
        const btScalar x1 = ((signs[0] ? low : high).x() - farLoose.x()) * inverse.x();
        const btScalar y0 = ((signs[1] ? high : low).y() - nearLoose.y()) * inverse.y();
        const btScalar y1 = ((signs[1] ? low : high).y() - farLoose.y()) * inverse.y();
        const btScalar z0 = ((signs[2] ? high : low).z() - nearLoose.z()) * inverse.z();
        const btScalar z1 = ((signs[2] ? low : high).z() - farLoose.z()) * inverse.z();
        entry = btMax(x0, btMax(y0, z0));
        const btScalar exit = btMin(x1, btMin(y1, z1));
        return entry <= exit && entry <= length && exit >= 0;
    }
    // False only when the collider's own shape lies so far off the line that Bullet's narrow
    // test cannot report a hit: the shape grown by the swept shape's reach and a margin well
    // beyond the narrow tests' tolerance never comes near the line. True for shapes it does not
    // know.
    bool MayHit(const btCollisionObject& object) const;

private:
    bool SetDirection(const btVector3& unit, const btVector3& span);
};

// The swept shape's part of a sweep's set-up (its box while it turns, its reach), kept for
// shapes whose every dimension it can compare (balls, boxes, upright capsules): the same shape
// turned alike gets Bullet's very numbers again without working them out, as the projectiles
// sweep the same ball and the movers the same capsule step after step. Keeps the last few.
class SweepShapeMemo {
public:
    bool Find(const btConvexShape& shape, const btTransform& from, const btTransform& to, btVector3& low,
              btVector3& high, btScalar& reach);
    void Keep(const btConvexShape& shape, const btTransform& from, const btTransform& to, const btVector3& low,
              const btVector3& high, btScalar reach);
    uint64_t Found() const { return found; }

private:
    // The shape's class, margin, scaling and dimensions and the two turns, bit for bit.
    struct Key {
        const void* type = nullptr;
        uint32_t bits[25] = {};
        bool operator==(const Key&) const = default;
    };
    static bool MakeKey(const btConvexShape& shape, const btTransform& from, const btTransform& to, Key& key);
    struct Entry {
        Key key;
        btVector3 low{0, 0, 0}, high{0, 0, 0};
        btScalar reach = 0;
    };
    static constexpr size_t Size = 8;
    Entry entries[Size];
    size_t used = 0, next = 0;
    uint64_t found = 0;
};

// Whether Bullet's walk of its broadphase reaches the first proxy's leaf before the second's:
// the tree of moving boxes before the tree of resting ones, each depth first with a node's
// second child before its first. Of two hits at the same distance, Bullet keeps the first it
// reaches.
bool BulletReachesFirst(const btDbvtProxy& a, const btDbvtProxy& b);

// A box tree over the colliders that stay where they are, for ray casts and sweeps: built in one
// go (split by the surface of the boxes on either side, two boxes a leaf), walked
// nearer boxes first and never into a box the line enters beyond the closest hit so far. Boxes
// that span much of the scene (the ground, the outer walls) are kept aside and offered to every
// walk, so they do not swell the tree's inner boxes. Bullet keeps every collider in one tree
// grown a box at a time and walks all of it, also behind the first hit and through triggers a
// query ignores. Rebuilding keeps the storage: nothing is allocated once it has grown.
class StaticShapeTree {
public:
    void Clear() {
        items.clear();
        nodes.clear();
        aside.clear();
    }
    void Add(Body* body, const btVector3& low, const btVector3& high) {
        items.push_back({body, {low, high}, (low + high) * btScalar(0.5)});
    }
    void Build();
    size_t Count() const { return items.size(); }

    // Calls visit(body) for every box the line meets that it does not enter beyond reach()
    // (world units along the line; asked again before each box, so a closer hit shortens the walk).
    template <class Reach, class Visit>
    void Walk(const CastLine& line, Reach&& reach, Visit&& visit);

private:
    struct Item {
        Body* body;
        btVector3 bounds[2];  // low, high
        btVector3 center;
    };
    struct Node {
        btVector3 bounds[2];  // low, high
        uint32_t first = 0;  // a leaf's first item, or an inner node's first child (the second follows it)
        uint32_t count = 0;  // a leaf's items; 0 for an inner node
    };
    struct Pending {
        uint32_t node;
        btScalar entry;
    };
    static constexpr uint32_t LeafSize = 2;
    // A box whose sides add up to more than this share of the whole scene's is kept aside.
    static constexpr btScalar AsideShare = 0.4f;

    void Split(uint32_t node, uint32_t begin, uint32_t end);

    std::vector<Item> items;
    std::vector<Node> nodes;
    std::vector<Item> aside;
    std::vector<Pending> stack;
};

template <class Reach, class Visit>
void StaticShapeTree::Walk(const CastLine& line, Reach&& reach, Visit&& visit) {
    btScalar entry = 0;
    for (const Item& item : aside)
        if (line.Enters(item.bounds, entry) && entry <= reach()) visit(item.body);
    if (nodes.empty() || !line.Enters(nodes[0].bounds, entry)) return;
    stack.clear();
    stack.push_back({0, entry});
    while (!stack.empty()) {
        const Pending top = stack.back();
        stack.pop_back();
        if (top.entry > reach()) continue;
        const Node& node = nodes[top.node];
        if (node.count > 0) {
            for (uint32_t i = node.first; i < node.first + node.count; ++i) {
                const Item& item = items[i];
                if (line.Enters(item.bounds, entry) && entry <= reach()) visit(item.body);
            }
            continue;
        }
        const uint32_t a = node.first, b = node.first + 1;
        btScalar ea = 0, eb = 0;
        const bool ha = line.Enters(nodes[a].bounds, ea);
        const bool hb = line.Enters(nodes[b].bounds, eb);
        // The nearer child goes on top, so it is walked first.
        if (ha && hb) {
            const bool aFirst = ea <= eb;
            stack.push_back(aFirst ? Pending{b, eb} : Pending{a, ea});
            stack.push_back(aFirst ? Pending{a, ea} : Pending{b, eb});
        } else if (ha) {
            stack.push_back({a, ea});
        } else if (hb) {
            stack.push_back({b, eb});
        }
    }
}

}  // namespace Engine::PhysicsDetail
