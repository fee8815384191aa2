/*
 * Plans a way across a Detour mesh in two stages: an A* search over polygons, then a funnel that
 * pulls the polygons found into corners. Prepare lays out the tables and must come first, and
 * again after a change of mesh tiles or filter, because costs and pass flags are stored with the
 * links. FindPath expands the cheapest open node and gathers a polygon's links the first time it
 * is left; StraightPath reads its portals from those same links. Both write to the shared tables,
 * so calls on one object must not overlap.
 */
#include "engine/navigation/PolygonSearch.h"

#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourNode.h>

#include <algorithm>

namespace Engine {

namespace {
// Detour's own scale of the distance left: a hair under 1, so of two ways equally long the
// one further along is opened first.
constexpr float HeuristicScale = 0.999f;
}  // namespace

// Keeps pointers to the mesh and the filter, so both must outlive the searches. The tables are
// laid out even when the answer is false.
bool PolygonSearch::Prepare(const dtNavMesh& navMesh, const dtQueryFilter& queryFilter, int nodeLimit) {
    mesh = &navMesh;
    filter = &queryFilter;
    maxNodes = nodeLimit;
    const int tiles = navMesh.getMaxTiles();
    tileFirst.assign(static_cast<size_t>(tiles), 0);
    uint32_t places = 0;
    size_t linkRoom = 0;
    bool usable = true;
    for (int i = 0; i < tiles; ++i) {
        // Places run on from tile to tile, and an empty tile takes none: tiles of 3, 0 and 5
        // polygons start at 0, 3 and 3, with 8 places in all.
        tileFirst[static_cast<size_t>(i)] = places;
        const dtMeshTile* tile = navMesh.getTile(i);
        if (!tile || !tile->header) continue;
        places += static_cast<uint32_t>(tile->header->polyCount);
        // Each mesh link is gathered at most once per build, so this room is enough for Gather to
        // append without reallocating.
        linkRoom += static_cast<size_t>(tile->header->maxLinkCount);
        if (tile->header->offMeshConCount > 0) usable = false;
    }
    polygons.assign(places, Polygon{});
    links.clear();
    links.reserve(linkRoom);
    // Slots of the places new to the tables read as unused: searches are numbered from 1 again.
    slots.assign(static_cast<size_t>(places) * DT_MAX_STATES_PER_NODE, Slot{});
    search = 0;
    nodes.resize(static_cast<size_t>(std::max(nodeLimit, 1)));
    // A node is in the heap at most once, so the heap never needs more room than there are nodes.
    open.resize(nodes.size());
    return usable && nodeLimit > 0;
}

// With tiles starting at 0, 3 and 3, polygon 2 of tile 2 gets place 5. The salt in the reference
// is not looked at, so callers must pass a reference that is valid for the mesh as it is.
uint32_t PolygonSearch::PlaceOf(dtPolyRef ref) const {
    return tileFirst[mesh->decodePolyIdTile(ref)] + mesh->decodePolyIdPoly(ref);
}

// Detour's portal of the link from `poly` to `to`: the first of the polygon's links that leads
// there, its edge cut to the part that meets the neighbour at a tile seam.
const PolygonSearch::Polygon& PolygonSearch::Gather(uint32_t place, dtPolyRef ref) {
    Polygon& p = polygons[place];
    if (p.gathered) return p;
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    mesh->getTileAndPolyByRefUnsafe(ref, &tile, &poly);
    // A polygon's links are appended in one go, so the first index and a count are enough to find
    // them again.
    p.firstLink = static_cast<uint32_t>(links.size());
    p.areaCost = filter->getAreaCost(poly->getArea());
    uint16_t count = 0;
    for (unsigned int i = poly->firstLink; i != DT_NULL_LINK; i = tile->links[i].next) {
        const dtLink& l = tile->links[i];
        Link link{};
        link.ref = l.ref;
        // A link that leads nowhere is still stored, with `passes` false and no portal; FindPath
        // skips it by its zero reference.
        if (l.ref) {
            const dtMeshTile* nextTile = nullptr;
            const dtPoly* next = nullptr;
            mesh->getTileAndPolyByRefUnsafe(l.ref, &nextTile, &next);
            link.polygon = PlaceOf(l.ref);
            link.passes = (next->flags & filter->getIncludeFlags()) != 0 && (next->flags & filter->getExcludeFlags()) == 0;
            link.areaCost = filter->getAreaCost(next->getArea());
            // Sides 0 to 7 of a seam become states 0 to 3, so side 4 gives 2; a link inside the
            // tile gives 0. One polygon can thus have several nodes in a search, one per state.
            link.state = l.side != 0xff ? static_cast<uint8_t>(l.side >> 1) : 0;
            const dtLink* portal = nullptr;
            // Two polygons can share more than one link. The portal comes from the first of them,
            // while the state above comes from this link.
            for (unsigned int k = poly->firstLink; k != DT_NULL_LINK; k = tile->links[k].next)
                if (tile->links[k].ref == l.ref) {
                    portal = &tile->links[k];
                    break;
                }
            // The modulo closes the polygon: with 5 vertices, edge 4 runs from vertex 4 back to
            // vertex 0.
            const float* v0 = &tile->verts[poly->verts[portal->edge] * 3];
            const float* v1 = &tile->verts[poly->verts[(portal->edge + 1) % static_cast<int>(poly->vertCount)] * 3];
            float* left = link.left;
            float* right = link.right;
            dtVcopy(left, v0);
            dtVcopy(right, v1);
            // The limits are fractions of the edge in steps of 1/255: 51 and 204 keep the part
            // from 0.2 to 0.8. An uncut edge keeps its exact vertices, with no rounding from the
            // interpolation.
            if (portal->side != 0xff && (portal->bmin != 0 || portal->bmax != 255)) {
                const float s = 1.0f / 255.0f;
                dtVlerp(left, v0, v1, portal->bmin * s);
                dtVlerp(right, v0, v1, portal->bmax * s);
            }
            link.mid[0] = (left[0] + right[0]) * 0.5f;
            link.mid[1] = (left[1] + right[1]) * 0.5f;
            link.mid[2] = (left[2] + right[2]) * 0.5f;
        }
        links.push_back(link);
        ++count;
    }
    p.links = count;
    p.gathered = true;
    return p;
}

// Finds or makes the node of a polygon and state. A slot counts only if it carries the current
// search number, so a new search needs no clearing of the table. Null means the node limit is
// reached.
PolygonSearch::Node* PolygonSearch::GetNode(uint32_t place, dtPolyRef ref, uint8_t state) {
    Slot& slot = slots[static_cast<size_t>(place) * DT_MAX_STATES_PER_NODE + state];
    if (slot.search == search) return &nodes[slot.node];
    // Checked after the lookup, so nodes already made are still found, and can still be improved,
    // once the limit is reached.
    if (nodeCount >= static_cast<uint32_t>(maxNodes)) return nullptr;
    slot = {search, nodeCount};
    Node& node = nodes[nodeCount++];
    // Entries are reused from earlier searches; the zeroed flags tell FindPath that this node has
    // no position yet.
    node = Node{};
    node.id = ref;
    node.polygon = place;
    return &node;
}

// Detour's heap, move for move: a node rises while its parent's total is strictly greater, and
// the last node, put at the top after a pop, first sinks along the smaller children to a leaf.
void PolygonSearch::BubbleUp(int i, uint32_t node) {
    // Parents are moved down into the gap and the node is written once at the end. From index 4
    // the way up is 1, then 0.
    const float total = nodes[node].total;
    int parent = (i - 1) / 2;
    while (i > 0 && nodes[open[static_cast<size_t>(parent)]].total > total) {
        open[static_cast<size_t>(i)] = open[static_cast<size_t>(parent)];
        // Each move must update the node's own record of its place, since FindPath starts from it
        // when an open node gets cheaper.
        nodes[open[static_cast<size_t>(i)]].heap = i;
        i = parent;
        parent = (i - 1) / 2;
    }
    open[static_cast<size_t>(i)] = node;
    nodes[node].heap = i;
}

void PolygonSearch::TrickleDown(int i, uint32_t node) {
    int child = i * 2 + 1;
    while (child < openSize) {
        // On equal totals the left child is taken, which is part of how ties are settled.
        if (child + 1 < openSize &&
            nodes[open[static_cast<size_t>(child)]].total > nodes[open[static_cast<size_t>(child + 1)]].total)
            ++child;
        open[static_cast<size_t>(i)] = open[static_cast<size_t>(child)];
        nodes[open[static_cast<size_t>(i)]].heap = i;
        i = child;
        child = i * 2 + 1;
    }
    // The gap is now at a leaf, but the node may be smaller than those moved above it, so it has
    // to rise again.
    BubbleUp(i, node);
}

void PolygonSearch::Push(uint32_t node) {
    ++openSize;
    BubbleUp(openSize - 1, node);
}

// The heap must not be empty. When the last node is taken, it is merely written back to index 0,
// outside the new size.
uint32_t PolygonSearch::Pop() {
    const uint32_t top = open[0];
    --openSize;
    TrickleDown(0, open[static_cast<size_t>(openSize)]);
    return top;
}

// Walks the parents from the node back to the start, first to count them and then to fill the
// array from its end. When the way is too long its far end is dropped: of 5 polygons with room for
// 3, the first 3 are kept.
dtStatus PolygonSearch::PathToNode(uint32_t node, dtPolyRef* path, int* pathCount, int maxPath) const {
    int length = 0;
    // `at` is an index plus 1, as in `parent`, so 0 ends the walk after the start.
    for (uint32_t at = node + 1; at; at = nodes[at - 1].parent) ++length;
    uint32_t at = node + 1;
    int write = length;
    for (; write > maxPath; --write) at = nodes[at - 1].parent;
    for (int i = write - 1; i >= 0; --i) {
        path[i] = nodes[at - 1].id;
        at = nodes[at - 1].parent;
    }
    *pathCount = std::min(length, maxPath);
    return length > maxPath ? (DT_SUCCESS | DT_BUFFER_TOO_SMALL) : DT_SUCCESS;
}

// Each round closes the open node with the lowest total and offers its neighbours a way through
// it. If the destination is not reached, the answer leads to the node with the least scaled
// distance left, marked as partial.
dtStatus PolygonSearch::FindPath(dtPolyRef startRef, dtPolyRef endRef, const float* startPos, const float* endPos,
                                 dtPolyRef* path, int* pathCount, int maxPath) {
    if (pathCount) *pathCount = 0;
    if (!mesh || !mesh->isValidPolyRef(startRef) || !mesh->isValidPolyRef(endRef) || !startPos ||
        !dtVisfinite(startPos) || !endPos || !dtVisfinite(endPos) || !path || !pathCount || maxPath <= 0)
        return DT_FAILURE | DT_INVALID_PARAM;
    if (startRef == endRef) {
        path[0] = startRef;
        *pathCount = 1;
        return DT_SUCCESS;
    }
    if (++search == 0) {  // the numbers went round: no slot may look used
        std::fill(slots.begin(), slots.end(), Slot{});
        search = 1;
    }
    nodeCount = 0;
    openSize = 0;

    // A fresh search hands out index 0 first, which Push(0) and `lastBest` below count on; this
    // needs a positive node limit.
    Node* startNode = GetNode(PlaceOf(startRef), startRef, 0);
    dtVcopy(startNode->pos, startPos);
    startNode->parent = 0;
    startNode->cost = 0;
    startNode->total = dtVdist(startPos, endPos) * HeuristicScale;
    startNode->flags = DT_NODE_OPEN;
    Push(0);
    uint32_t lastBest = 0;
    float lastBestCost = startNode->total;
    bool outOfNodes = false;

    while (openSize > 0) {
        const uint32_t bestIndex = Pop();
        // The node storage is not resized during a search, so this reference stays good while
        // GetNode adds nodes.
        Node& best = nodes[bestIndex];
        best.flags = static_cast<uint8_t>((best.flags & ~DT_NODE_OPEN) | DT_NODE_CLOSED);
        // The search ends when the destination is taken from the heap, not when it is first seen,
        // as a cheaper way into it may still turn up until then.
        if (best.id == endRef) {
            lastBest = bestIndex;
            break;
        }
        const Polygon& poly = Gather(best.polygon, best.id);
        // Stepping straight back to the polygon this node was reached from is skipped below.
        const dtPolyRef parentRef = best.parent ? nodes[best.parent - 1].id : 0;
        for (uint32_t k = poly.firstLink, end = poly.firstLink + poly.links; k < end; ++k) {
            const Link& link = links[k];
            if (!link.ref || link.ref == parentRef || !link.passes) continue;
            Node* next = GetNode(link.polygon, link.ref, link.state);
            if (!next) {
                // The search goes on with the nodes it has; the status reports the shortage at the
                // end.
                outOfNodes = true;
                continue;
            }
            // The position is set on first entry and kept, even if a cheaper way later comes in
            // through another portal.
            if (next->flags == 0) dtVcopy(next->pos, link.mid);
            float cost, heuristic;
            // The step crosses the polygon being left, so its area cost applies: 4 units at a cost
            // of 2 add 8.
            const float curCost = dtVdist(best.pos, next->pos) * poly.areaCost;
            // Entering the destination also pays for the last stretch to the end position, at the
            // destination's own area cost. Nothing is left to estimate, so its total is the whole
            // cost.
            if (link.ref == endRef) {
                const float endCost = dtVdist(next->pos, endPos) * link.areaCost;
                cost = best.cost + curCost + endCost;
                heuristic = 0;
            } else {
                cost = best.cost + curCost;
                heuristic = dtVdist(next->pos, endPos) * HeuristicScale;
            }
            const float total = cost + heuristic;
            // An equal total does not replace the way already found, whether the node is open or
            // closed.
            if ((next->flags & DT_NODE_OPEN) && total >= next->total) continue;
            if ((next->flags & DT_NODE_CLOSED) && total >= next->total) continue;
            next->parent = bestIndex + 1;
            // A closed node reached more cheaply is opened again, so its neighbours are offered
            // the better cost too.
            next->flags = static_cast<uint8_t>(next->flags & ~DT_NODE_CLOSED);
            next->cost = cost;
            next->total = total;
            const uint32_t nextIndex = static_cast<uint32_t>(next - nodes.data());
            if (next->flags & DT_NODE_OPEN) {
                // The total has only fallen, so the node can only need to rise.
                BubbleUp(next->heap, nextIndex);
            } else {
                next->flags |= DT_NODE_OPEN;
                Push(nextIndex);
            }
            // Compares the estimate alone, without the cost so far, so the fallback is the node
            // nearest the end and not the cheapest one.
            if (heuristic < lastBestCost) {
                lastBestCost = heuristic;
                lastBest = nextIndex;
            }
        }
    }
    dtStatus status = PathToNode(lastBest, path, pathCount, maxPath);
    if (nodes[lastBest].id != endRef) status |= DT_PARTIAL_RESULT;
    if (outOfNodes) status |= DT_OUT_OF_NODES;
    return status;
}

// The link a portal from `from` to `to` is read from (the first that leads there), or none when
// the two do not meet (a stale `to` meets nothing: links lead to polygons of the mesh as it is).
// `from` must be of this mesh: the way's first polygon is checked, and each next one is a link's.
const PolygonSearch::Link* PolygonSearch::PortalLink(dtPolyRef from, dtPolyRef to) {
    // Gathers the polygon if no search has left it yet, so StraightPath does not depend on an
    // earlier FindPath.
    const Polygon& poly = Gather(PlaceOf(from), from);
    for (uint32_t k = poly.firstLink, end = poly.firstLink + poly.links; k < end; ++k)
        if (links[k].ref == to) return &links[k];
    return nullptr;
}

// Detour's closest point on a polygon's boundary: the point itself when inside, else on the
// nearest edge.
bool PolygonSearch::ClosestOnBoundary(dtPolyRef ref, const float* pos, float* closest) const {
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (dtStatusFailed(mesh->getTileAndPolyByRef(ref, &tile, &poly)) || !pos || !dtVisfinite(pos)) return false;
    float verts[DT_VERTS_PER_POLYGON * 3];
    float edged[DT_VERTS_PER_POLYGON];
    float edget[DT_VERTS_PER_POLYGON];
    const int nv = poly->vertCount;
    for (int i = 0; i < nv; ++i) dtVcopy(&verts[i * 3], &tile->verts[poly->verts[i] * 3]);
    // Inside is judged on x and z alone, and the point then keeps its own height. The call also
    // fills in, per edge, the squared distance and how far along the edge the nearest point lies.
    if (dtDistancePtPolyEdgesSqr(pos, verts, nv, edged, edget)) {
        dtVcopy(closest, pos);
        return true;
    }
    float dmin = edged[0];
    int imin = 0;
    for (int i = 1; i < nv; ++i)
        if (edged[i] < dmin) {
            dmin = edged[i];
            imin = i;
        }
    // Entry i belongs to the edge from vertex i to the next: for edge 2 at 0.25, the result lies a
    // quarter of the way from vertex 2 to vertex 3, its height interpolated as well.
    dtVlerp(closest, &verts[imin * 3], &verts[((imin + 1) % nv) * 3], edget[imin]);
    return true;
}

namespace {
// Detour's appendVertex: a corner equal to the last one replaces its flags; DT_IN_PROGRESS while
// there is room and the end is not reached.
dtStatus Append(const float* pos, unsigned char flags, float* straightPath, unsigned char* straightFlags, int* count,
                int max) {
    if (*count > 0 && dtVequal(&straightPath[(*count - 1) * 3], pos)) {
        if (straightFlags) straightFlags[*count - 1] = flags;
        return DT_IN_PROGRESS;
    }
    dtVcopy(&straightPath[*count * 3], pos);
    if (straightFlags) straightFlags[*count] = flags;
    ++*count;
    // Comes before the check for the end, so an end that takes the last free place is reported as
    // a full buffer.
    if (*count >= max) return DT_SUCCESS | DT_BUFFER_TOO_SMALL;
    if (flags == DT_STRAIGHTPATH_END) return DT_SUCCESS;
    return DT_IN_PROGRESS;
}
}  // namespace

// Keeps a funnel from the apex (the last corner) to a left and a right point, and narrows it
// portal by portal. When one side would cross the other, the point on the other side becomes a
// corner and the new apex, and the scan restarts from there.
dtStatus PolygonSearch::StraightPath(const float* startPos, const float* endPos, const dtPolyRef* path, int pathSize,
                                     float* straightPath, unsigned char* straightPathFlags, int* straightPathCount,
                                     int maxStraightPath) {
    if (!straightPathCount) return DT_FAILURE | DT_INVALID_PARAM;
    *straightPathCount = 0;
    if (!mesh || !startPos || !dtVisfinite(startPos) || !endPos || !dtVisfinite(endPos) || !path || pathSize <= 0 ||
        !path[0] || maxStraightPath <= 0)
        return DT_FAILURE | DT_INVALID_PARAM;
    float closestStart[3], closestEnd[3];
    if (!ClosestOnBoundary(path[0], startPos, closestStart)) return DT_FAILURE | DT_INVALID_PARAM;
    if (!ClosestOnBoundary(path[pathSize - 1], endPos, closestEnd)) return DT_FAILURE | DT_INVALID_PARAM;
    dtStatus stat = Append(closestStart, DT_STRAIGHTPATH_START, straightPath, straightPathFlags, straightPathCount,
                           maxStraightPath);
    if (stat != DT_IN_PROGRESS) return stat;
    if (pathSize > 1) {
        float apex[3], portalLeft[3], portalRight[3];
        dtVcopy(apex, closestStart);
        dtVcopy(portalLeft, apex);
        dtVcopy(portalRight, apex);
        int apexIndex = 0, leftIndex = 0, rightIndex = 0;
        dtPolyRef leftRef = path[0], rightRef = path[0];
        // The last round has no portal; the end point stands in as one of zero width.
        for (int i = 0; i < pathSize; ++i) {
            const float* left;
            const float* right;
            if (i + 1 < pathSize) {
                const Link* portal = PortalLink(path[i], path[i + 1]);
                if (!portal) {
                    // The way breaks off here: it ends on this polygon's boundary.
                    if (!ClosestOnBoundary(path[i], endPos, closestEnd)) return DT_FAILURE | DT_INVALID_PARAM;
                    // The returned status is not needed, because the count below tells whether the
                    // buffer is full.
                    Append(closestEnd, 0, straightPath, straightPathFlags, straightPathCount, maxStraightPath);
                    return DT_SUCCESS | DT_PARTIAL_RESULT |
                           ((*straightPathCount >= maxStraightPath) ? DT_BUFFER_TOO_SMALL : 0);
                }
                left = portal->left;
                right = portal->right;
                // Starting right on the first portal: on to the next.
                if (i == 0) {
                    float t;
                    // Such a portal would give the funnel no usable direction. The distance is
                    // measured on x and z, with a limit of 0.001 units.
                    if (dtDistancePtSegSqr2D(apex, left, right, t) < dtSqr(0.001f)) continue;
                }
            } else {
                left = right = closestEnd;
            }
            // The sign of the area tells the side: the right point is considered only if it does
            // not widen the funnel.
            if (dtTriArea2D(apex, portalRight, right) <= 0.0f) {
                // Either the funnel is still collapsed at the apex, or the new right point has not
                // crossed the left side; both allow it to tighten.
                if (dtVequal(apex, portalRight) || dtTriArea2D(apex, portalLeft, right) > 0.0f) {
                    dtVcopy(portalRight, right);
                    rightRef = (i + 1 < pathSize) ? path[i + 1] : 0;
                    rightIndex = i;
                } else {
                    dtVcopy(apex, portalLeft);
                    apexIndex = leftIndex;
                    // A zero reference means the left side was set by the end point itself, so
                    // this corner is already the end.
                    const unsigned char flags = leftRef ? 0 : DT_STRAIGHTPATH_END;
                    stat = Append(apex, flags, straightPath, straightPathFlags, straightPathCount, maxStraightPath);
                    if (stat != DT_IN_PROGRESS) return stat;
                    dtVcopy(portalLeft, apex);
                    dtVcopy(portalRight, apex);
                    leftIndex = rightIndex = apexIndex;
                    // The loop's increment resumes just after the portal that gave the corner: if
                    // the left point came from portal 2 and the crossing showed at 5, portal 3 is
                    // next. Portals in between must be seen again from the new apex.
                    i = apexIndex;
                    continue;
                }
            }
            // The mirror image for the left side, with the signs turned round; here a crossing
            // makes the right point the corner.
            if (dtTriArea2D(apex, portalLeft, left) >= 0.0f) {
                if (dtVequal(apex, portalLeft) || dtTriArea2D(apex, portalRight, left) < 0.0f) {
                    dtVcopy(portalLeft, left);
                    leftRef = (i + 1 < pathSize) ? path[i + 1] : 0;
                    leftIndex = i;
                } else {
                    dtVcopy(apex, portalRight);
                    apexIndex = rightIndex;
                    const unsigned char flags = rightRef ? 0 : DT_STRAIGHTPATH_END;
                    stat = Append(apex, flags, straightPath, straightPathFlags, straightPathCount, maxStraightPath);
                    if (stat != DT_IN_PROGRESS) return stat;
                    dtVcopy(portalLeft, apex);
                    dtVcopy(portalRight, apex);
                    leftIndex = rightIndex = apexIndex;
                    i = apexIndex;
                    continue;
                }
            }
        }
    }
    // If the end coincides with the last corner, no point is added and that corner is flagged as
    // the end.
    Append(closestEnd, DT_STRAIGHTPATH_END, straightPath, straightPathFlags, straightPathCount, maxStraightPath);
    return DT_SUCCESS | ((*straightPathCount >= maxStraightPath) ? DT_BUFFER_TOO_SMALL : 0);
}

}  // namespace Engine
