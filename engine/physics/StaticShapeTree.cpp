/*
 * Cuts down the work of casting rays and sweeping convex shapes against colliders. CastLine turns
 * a cast into per-axis numbers for box tests, and its MayHit rules out objects the cast cannot
 * reach. SweepShapeMemo remembers the part of a sweep's setup that depends on shape and rotation.
 * StaticShapeTree builds a balanced tree of boxes, with very wide ones kept apart, and
 * BulletReachesFirst tells which of two proxies Bullet's own walk comes to first.
 */
#include "engine/physics/StaticShapeTree.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <typeinfo>

namespace Engine::PhysicsDetail {

namespace {
bool Finite(const btVector3& v) { return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()); }
}  // namespace

// As btSingleRayCallback (btCollisionWorld.cpp) sets up a ray.
bool CastLine::ForRay(const btVector3& rayFrom, const btVector3& rayTo) {
    from = rayFrom;
    to = rayTo;
    shapeLow = shapeHigh = btVector3(0, 0, 0);
    shapeReach = 0;
    btVector3 direction = rayTo - rayFrom;
    direction.normalize();
    return SetDirection(direction, rayTo - rayFrom);
}

// As btCollisionWorld::convexSweepTest and btSingleSweepCallback set up a sweep.
bool CastLine::ForSweep(const btConvexShape& shape, const btTransform& sweepFrom, const btTransform& sweepTo,
                        SweepShapeMemo* memo) {
    from = sweepFrom.getOrigin();
    to = sweepTo.getOrigin();
    // The box and the reach depend on the shape and the two rotations, not on positions, so sweeps
    // that differ only in where they run share them.
    if (!memo || !memo->Find(shape, sweepFrom, sweepTo, shapeLow, shapeHigh, shapeReach)) {
        btVector3 centre;
        shape.getBoundingSphere(centre, shapeReach);
        // Makes the radius count from the shape's own origin, so it holds in any rotation: a
        // bounding radius of 0.5 centred 0.2 away gives 0.7.
        shapeReach += centre.length();
        btVector3 linear, angular;
        btTransformUtil::calculateVelocity(sweepFrom, sweepTo, 1.0f, linear, angular);
        btTransform turn;
        turn.setIdentity();
        turn.setRotation(sweepFrom.getRotation());
        const btVector3 still(0, 0, 0);
        shape.calculateTemporalAabb(turn, still, angular, 1.0f, shapeLow, shapeHigh);
        if (memo) memo->Keep(shape, sweepFrom, sweepTo, shapeLow, shapeHigh, shapeReach);
    }
    const btVector3 span = sweepTo.getOrigin() - sweepFrom.getOrigin();
    const btVector3 direction = span.fuzzyZero() ? btVector3(0, 0, 0) : span.normalized();
    return SetDirection(direction, span) && Finite(shapeLow) && Finite(shapeHigh) && std::isfinite(shapeReach);
}

bool CastLine::SetDirection(const btVector3& unit, const btVector3& span) {
    direction = unit;
    for (int i = 0; i < 3; ++i) {
        // BT_LARGE_FLOAT stands in for the inverse of zero because it is finite and passes the
        // check at the end; an inverse that overflows makes the setup return false.
        inverse[i] = unit[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / unit[i];
        signs[i] = inverse[i] < btScalar(0);
    }
    length = unit.dot(span);
    for (int i = 0; i < 3; ++i) {
        // Growing a box by the moving shape is folded into the start point. Going along +x from 0
        // with a shape from -0.5 to 0.5, nearFrom is 0.5 and farFrom is -0.5, so a box from 3 to 4
        // is entered at 2.5 and left at 4.5.
        nearFrom[i] = from[i] + (signs[i] ? shapeLow[i] : shapeHigh[i]);
        farFrom[i] = from[i] + (signs[i] ? shapeHigh[i] : shapeLow[i]);
        // A box grown by Loose: its near side Loose nearer, its far side Loose farther.
        nearLoose[i] = nearFrom[i] + (signs[i] ? -Loose : Loose);
        farLoose[i] = farFrom[i] + (signs[i] ? Loose : -Loose);
    }
    return Finite(from) && Finite(to) && Finite(inverse) && std::isfinite(length);
}

namespace {

// Beyond the narrow tests' tolerance: Bullet's ray tests stop within 0.001 (GJK) or 0.01
// (sub-simplex) of a surface, its sweeps within 0.001.
constexpr btScalar NarrowMargin = 0.05f;

// The squared distance between the segments p0-p1 and q0-q1.
btScalar SegmentDistance2(const btVector3& p0, const btVector3& p1, const btVector3& q0, const btVector3& q1) {
    // Either segment may shrink to a point, which is how MayHit measures to a sphere's centre; the
    // Tiny tests keep those cases from dividing by zero.
    const btVector3 d1 = p1 - p0, d2 = q1 - q0, r = p0 - q0;
    const btScalar a = d1.dot(d1), e = d2.dot(d2), f = d2.dot(r);
    btScalar s = 0, t = 0;
    constexpr btScalar Tiny = 1e-12f;
    if (a <= Tiny && e <= Tiny) return r.length2();
    if (a <= Tiny) {
        t = btClamped(f / e, btScalar(0), btScalar(1));
    } else {
        const btScalar c = d1.dot(r);
        if (e <= Tiny) {
            s = btClamped(-c / a, btScalar(0), btScalar(1));
        } else {
            const btScalar b = d1.dot(d2), denominator = a * e - b * b;
            s = denominator > Tiny ? btClamped((b * f - c * e) / denominator, btScalar(0), btScalar(1)) : btScalar(0);
            t = (b * s + f) / e;
            // When t leaves 0..1 it is clamped and s is solved again for that end. With p from
            // (0,0,0) to (4,0,0) and q from (6,1,0) to (6,3,0), t comes out at -0.5 and becomes 0,
            // s is 1, and the squared distance is 5.
            if (t < 0) {
                t = 0;
                s = btClamped(-c / a, btScalar(0), btScalar(1));
            } else if (t > 1) {
                t = 1;
                s = btClamped((b - c) / a, btScalar(0), btScalar(1));
            }
        }
    }
    return ((p0 + d1 * s) - (q0 + d2 * t)).length2();
}

}  // namespace

// False means the cast misses; true means only that it may hit, so a narrow test still has to
// decide. The moving shape counts as a ball of radius shapeReach carried along the line, which
// covers its every rotation.
bool CastLine::MayHit(const btCollisionObject& object) const {
    const btCollisionShape* shape = object.getCollisionShape();
    const btTransform& pose = object.getWorldTransform();
    const btScalar grow = shapeReach + NarrowMargin;
    switch (shape->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            // In the box's own frame, against the box grown on every side.
            const btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin() +
                                   btVector3(grow, grow, grow);
            const btVector3 a = pose.invXform(from), b = pose.invXform(to);
            btScalar enter = 0, leave = 1;
            for (int i = 0; i < 3; ++i) {
                const btScalar d = b[i] - a[i];
                if (std::fabs(d) < btScalar(1e-12)) {
                    if (a[i] < -half[i] || a[i] > half[i]) return false;
                    continue;
                }
                // Fractions of the line at which it crosses this pair of faces. From -3 to 1
                // against a grown half extent of 1, it enters at 0.5 and leaves at 1.
                btScalar t0 = (-half[i] - a[i]) / d, t1 = (half[i] - a[i]) / d;
                if (t0 > t1) std::swap(t0, t1);
                enter = btMax(enter, t0);
                leave = btMin(leave, t1);
                if (enter > leave) return false;
            }
            return true;
        }
        case SPHERE_SHAPE_PROXYTYPE: {
            const btScalar r = static_cast<const btSphereShape*>(shape)->getRadius() + grow;
            return SegmentDistance2(from, to, pose.getOrigin(), pose.getOrigin()) <= r * r;
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto* capsule = static_cast<const btCapsuleShape*>(shape);
            btVector3 axis(0, 0, 0);
            axis[capsule->getUpAxis()] = capsule->getHalfHeight();
            const btScalar r = capsule->getRadius() + grow;
            return SegmentDistance2(from, to, pose * axis, pose * -axis) <= r * r;
        }
        default: return true;
    }
}

bool SweepShapeMemo::MakeKey(const btConvexShape& shape, const btTransform& from, const btTransform& to, Key& key) {
    // Only shapes whose numbers all lie in what the key holds.
    const std::type_info& type = typeid(shape);
    if (type != typeid(btSphereShape) && type != typeid(btBoxShape) && type != typeid(btCapsuleShape)) return false;
    const auto& convex = static_cast<const btConvexInternalShape&>(shape);
    key.type = &type;
    size_t n = 0;
    // Stores exact bits, so 0 and -0 make different keys and merely cost a recomputation. The
    // calls below put in 25 numbers, which key.bits must have room for.
    const auto put = [&](btScalar v) { key.bits[n++] = std::bit_cast<uint32_t>(v); };
    put(convex.getMargin());
    for (int i = 0; i < 3; ++i) put(convex.getLocalScaling()[i]);
    for (int i = 0; i < 3; ++i) put(convex.getImplicitShapeDimensions()[i]);
    for (const btTransform* t : {&from, &to})
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) put(t->getBasis()[r][c]);
    return true;
}

bool SweepShapeMemo::Find(const btConvexShape& shape, const btTransform& from, const btTransform& to, btVector3& low,
                          btVector3& high, btScalar& reach) {
    Key key;
    if (!MakeKey(shape, from, to, key)) return false;
    for (size_t i = 0; i < used; ++i)
        if (entries[i].key == key) {
            low = entries[i].low;
            high = entries[i].high;
            reach = entries[i].reach;
            ++found;
            return true;
        }
    return false;
}

void SweepShapeMemo::Keep(const btConvexShape& shape, const btTransform& from, const btTransform& to,
                          const btVector3& low, const btVector3& high, btScalar reach) {
    Key key;
    if (!MakeKey(shape, from, to, key)) return;
    Entry& e = entries[next];
    next = (next + 1) % Size;
    // Wrapping to 0 means the last slot was just filled. With a Size of 4, the third call leaves
    // next and used at 3, the fourth makes them 0 and 4, and from then on the oldest entry is
    // overwritten.
    used = std::max(used, next == 0 ? Size : next);
    e.key = key;
    e.low = low;
    e.high = high;
    e.reach = reach;
}

bool BulletReachesFirst(const btDbvtProxy& a, const btDbvtProxy& b) {
    // Bullet keeps fixed proxies, marked by STAGECOUNT, in a second tree and walks the tree of
    // moving ones first.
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
    // Both are lifted to the same depth and then climb together until they share a parent; which
    // child each one is there settles the order.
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
    btVector3 low = items[0].bounds[0], high = items[0].bounds[1];
    for (const Item& item : items) {
        low.setMin(item.bounds[0]);
        high.setMax(item.bounds[1]);
    }
    const btVector3 scene = high - low;
    const btScalar sceneSides = scene.x() + scene.y() + scene.z();
    // A very wide box would swell every node above it. With eight items or fewer nothing is set
    // aside.
    const auto wide = [&](const Item& item) {
        const btVector3 size = item.bounds[1] - item.bounds[0];
        return items.size() > 8 && size.x() + size.y() + size.z() > AsideShare * sceneSides;
    };
    // Copied out before the erase, because remove_if leaves the tail unspecified. The item count
    // stays the same until the erase, so wide answers alike in both passes.
    for (const Item& item : items)
        if (wide(item)) aside.push_back(item);
    items.erase(std::remove_if(items.begin(), items.end(), wide), items.end());
    if (items.empty()) return;
    // A tree of n boxes in leaves of up to two has fewer than 2n nodes.
    nodes.reserve(2 * items.size());
    nodes.emplace_back();
    Split(0, 0, static_cast<uint32_t>(items.size()));
}

// Fills one node from items[begin, end), which must not be empty. In a leaf, first indexes items
// and count is above 0; in an inner node count is 0 and first indexes two adjacent children. Nodes
// are addressed by index, since a reference would not survive the vector growing.
void StaticShapeTree::Split(uint32_t node, uint32_t begin, uint32_t end) {
    btVector3 low = items[begin].bounds[0], high = items[begin].bounds[1];
    btVector3 centersLow = items[begin].center, centersHigh = items[begin].center;
    for (uint32_t i = begin + 1; i < end; ++i) {
        low.setMin(items[i].bounds[0]);
        high.setMax(items[i].bounds[1]);
        centersLow.setMin(items[i].center);
        centersHigh.setMax(items[i].center);
    }
    nodes[node].bounds[0] = low;
    nodes[node].bounds[1] = high;
    if (end - begin <= LeafSize) {
        nodes[node].first = begin;
        nodes[node].count = end - begin;
        return;
    }
    // Halved by count, so the tree stays balanced whatever the spread.
    const btVector3 spread = centersHigh - centersLow;
    const int axis = spread.x() >= spread.y() && spread.x() >= spread.z() ? 0 : (spread.y() >= spread.z() ? 1 : 2);
    // Five items split into 2 and 3, and the 3 into 1 and 2. Items with equal centres are halved
    // too, so the recursion ends.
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
