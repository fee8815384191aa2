#include "engine/physics/StaticShapeTree.h"

#include <algorithm>
#include <cmath>

namespace Engine::PhysicsDetail {

namespace {
bool Finite(const btVector3& v) { return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()); }
}  // namespace

// As btSingleRayCallback (btCollisionWorld.cpp) sets up a ray.
bool CastLine::ForRay(const btVector3& rayFrom, const btVector3& rayTo) {
    from = rayFrom;
    shapeLow = shapeHigh = btVector3(0, 0, 0);
    btVector3 direction = rayTo - rayFrom;
    direction.normalize();
    return SetDirection(direction, rayTo - rayFrom);
}

// As btCollisionWorld::convexSweepTest and btSingleSweepCallback set up a sweep.
bool CastLine::ForSweep(const btConvexShape& shape, const btTransform& sweepFrom, const btTransform& sweepTo) {
    from = sweepFrom.getOrigin();
    btVector3 linear, angular;
    btTransformUtil::calculateVelocity(sweepFrom, sweepTo, 1.0f, linear, angular);
    btTransform turn;
    turn.setIdentity();
    turn.setRotation(sweepFrom.getRotation());
    const btVector3 still(0, 0, 0);
    shape.calculateTemporalAabb(turn, still, angular, 1.0f, shapeLow, shapeHigh);
    const btVector3 span = sweepTo.getOrigin() - sweepFrom.getOrigin();
    const btVector3 direction = span.fuzzyZero() ? btVector3(0, 0, 0) : span.normalized();
    return SetDirection(direction, span) && Finite(shapeLow) && Finite(shapeHigh);
}

bool CastLine::SetDirection(const btVector3& direction, const btVector3& span) {
    for (int i = 0; i < 3; ++i) {
        inverse[i] = direction[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / direction[i];
        signs[i] = inverse[i] < btScalar(0);
    }
    length = direction.dot(span);
    return Finite(from) && Finite(inverse) && std::isfinite(length);
}

bool BulletReachesFirst(const btDbvtProxy& a, const btDbvtProxy& b) {
    const bool aMoving = a.stage != btDbvtBroadphase::STAGECOUNT, bMoving = b.stage != btDbvtBroadphase::STAGECOUNT;
    if (aMoving != bMoving) return aMoving;
    const btDbvtNode* x = a.leaf;
    const btDbvtNode* y = b.leaf;
    auto depth = [](const btDbvtNode* n) {
        int d = 0;
        for (; n->parent; n = n->parent) ++d;
        return d;
    };
    int dx = depth(x), dy = depth(y);
    for (; dx > dy; --dx) x = x->parent;
    for (; dy > dx; --dy) y = y->parent;
    if (x == y) return false;
    while (x->parent != y->parent) {
        x = x->parent;
        y = y->parent;
    }
    // Siblings: the walk takes a node's second child first.
    return x->parent && x == x->parent->childs[1];
}

void StaticShapeTree::Build() {
    nodes.clear();
    aside.clear();
    if (items.empty()) return;
    btVector3 low = items[0].low, high = items[0].high;
    for (const Item& item : items) {
        low.setMin(item.low);
        high.setMax(item.high);
    }
    const btVector3 scene = high - low;
    const btScalar sceneSides = scene.x() + scene.y() + scene.z();
    const auto wide = [&](const Item& item) {
        const btVector3 size = item.high - item.low;
        return items.size() > 8 && size.x() + size.y() + size.z() > AsideShare * sceneSides;
    };
    for (const Item& item : items)
        if (wide(item)) aside.push_back(item);
    items.erase(std::remove_if(items.begin(), items.end(), wide), items.end());
    if (items.empty()) return;
    // A tree of n boxes in leaves of up to two has fewer than 2n nodes.
    nodes.reserve(2 * items.size());
    nodes.emplace_back();
    Split(0, 0, static_cast<uint32_t>(items.size()));
}

void StaticShapeTree::Split(uint32_t node, uint32_t begin, uint32_t end) {
    btVector3 low = items[begin].low, high = items[begin].high;
    btVector3 centersLow = items[begin].center, centersHigh = items[begin].center;
    for (uint32_t i = begin + 1; i < end; ++i) {
        low.setMin(items[i].low);
        high.setMax(items[i].high);
        centersLow.setMin(items[i].center);
        centersHigh.setMax(items[i].center);
    }
    nodes[node].low = low;
    nodes[node].high = high;
    if (end - begin <= LeafSize) {
        nodes[node].first = begin;
        nodes[node].count = end - begin;
        return;
    }
    // Halved by count, so the tree stays balanced whatever the spread.
    const btVector3 spread = centersHigh - centersLow;
    const int axis = spread.x() >= spread.y() && spread.x() >= spread.z() ? 0 : (spread.y() >= spread.z() ? 1 : 2);
    const uint32_t middle = begin + (end - begin) / 2;
    std::nth_element(items.begin() + begin, items.begin() + middle, items.begin() + end,
                     [axis](const Item& a, const Item& b) { return a.center[axis] < b.center[axis]; });
    const auto children = static_cast<uint32_t>(nodes.size());
    nodes.emplace_back();
    nodes.emplace_back();
    nodes[node].first = children;
    nodes[node].count = 0;
    Split(children, begin, middle);
    Split(children + 1, middle, end);
}

}  // namespace Engine::PhysicsDetail
