#pragma once
// Internal to the physics layer (Bullet types), like WorldImpl.h.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <vector>

namespace Engine::PhysicsDetail {

struct Body;

// A ray, or a convex shape swept without turning much, as Bullet's broadphase walks it
// (btDbvtBroadphase::rayTest, called by btCollisionWorld::rayTest and convexSweepTest): the line
// from `from` along a unit direction, given as its inverse and signs, `length` world units long;
// every box it is tested against is first grown by the swept shape's own box about its centre
// (nothing for a ray). The numbers are worked out as Bullet works them out, so Meets gives
// Bullet's own answer for a box.
struct CastLine {
    btVector3 from{0, 0, 0};
    btVector3 inverse{0, 0, 0};
    unsigned signs[3] = {0, 0, 0};
    btScalar length = 0;
    btVector3 shapeLow{0, 0, 0}, shapeHigh{0, 0, 0};

    // False when the numbers are not all finite (a ray of no length has no direction): such a
    // cast is left to Bullet's own walk.
    bool ForRay(const btVector3& rayFrom, const btVector3& rayTo);
    bool ForSweep(const btConvexShape& shape, const btTransform& sweepFrom, const btTransform& sweepTo);

    // Whether the line meets the box within its length; `entry`: world units from `from` to
    // where it goes in (negative when it starts inside).
    bool Meets(const btVector3& low, const btVector3& high, btScalar& entry) const {
        const btVector3 bounds[2] = {low - shapeHigh, high - shapeLow};
        entry = 1;
        return btRayAabb2(from, inverse, signs, bounds, entry, 0, length);
    }

private:
    bool SetDirection(const btVector3& direction, const btVector3& span);
};

// Whether Bullet's walk of its broadphase reaches the first proxy's leaf before the second's:
// the tree of moving boxes before the tree of resting ones, each depth first with a node's
// second child before its first. Of two hits at the same distance, Bullet keeps the first it
// reaches.
bool BulletReachesFirst(const btDbvtProxy& a, const btDbvtProxy& b);

// A box tree over the colliders that stay where they are, for ray casts and sweeps: built in one
// go (halving the list along the longest spread of the box centres, two boxes a leaf), walked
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
        items.push_back({body, low, high, (low + high) * btScalar(0.5)});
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
        btVector3 low, high, center;
    };
    struct Node {
        btVector3 low, high;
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
        if (line.Meets(item.low, item.high, entry) && entry <= reach()) visit(item.body);
    if (nodes.empty() || !line.Meets(nodes[0].low, nodes[0].high, entry)) return;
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
                if (line.Meets(item.low, item.high, entry) && entry <= reach()) visit(item.body);
            }
            continue;
        }
        const uint32_t a = node.first, b = node.first + 1;
        btScalar ea = 0, eb = 0;
        const bool ha = line.Meets(nodes[a].low, nodes[a].high, ea);
        const bool hb = line.Meets(nodes[b].low, nodes[b].high, eb);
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
