#pragma once
#include <cstdint>
#include <vector>

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/DetourStatus.h>

namespace Engine {

// The polygon search of a path (A* from the start's polygon to the destination's), the same
// search as dtNavMeshQuery::findPath step for step: the same nodes (one per polygon and side of
// a tile seam it is entered by), placed at the same edge midpoints, the same costs from the same
// float operations, the same open list (a binary heap that settles ties as Detour's does), the
// same node limit and the same answer, partial results included. What differs is the looking
// up: each polygon's links, their portals and midpoints and whether the filter lets them pass
// are gathered once per build of the mesh (when a search first leaves that polygon), and the
// nodes are found by the polygon's place in a table instead of a hash of its reference. The
// corners along the polygons found are drawn the same way (StraightPath), from the same portals.
//
// Prepare() after every change of the mesh's tiles; it keeps its storage, so a rebuild during
// play allocates nothing once the tables have grown to the mesh. Owned by the NavigationSystem;
// not for meshes with off-mesh connections (ours have none: Prepare says so).
class PolygonSearch {
public:
    // Forgets every gathered polygon; false when this search cannot stand in for Detour's on
    // `mesh` (then leave the planning to Detour).
    bool Prepare(const dtNavMesh& mesh, const dtQueryFilter& filter, int maxNodes);
    dtStatus FindPath(dtPolyRef startRef, dtPolyRef endRef, const float* startPos, const float* endPos,
                      dtPolyRef* path, int* pathCount, int maxPath);
    // dtNavMeshQuery::findStraightPath (no crossings asked for, no polygons given back), step
    // for step, its portals read from the same tables: the same corners and flags to the bit.
    dtStatus StraightPath(const float* startPos, const float* endPos, const dtPolyRef* path, int pathSize,
                          float* straightPath, unsigned char* straightPathFlags, int* straightPathCount,
                          int maxStraightPath);

private:
    struct Link {
        dtPolyRef ref;
        uint32_t polygon;  // the neighbour's place in the tables
        float left[3], right[3];  // the portal to ref (of the first link to ref)
        float mid[3];      // where a node entered through this link stands: the portal's middle
        float areaCost;    // the neighbour's
        uint8_t state;     // the node: which side of a tile seam it is entered by
        bool passes;       // the filter lets the neighbour in
    };
    struct Polygon {
        uint32_t firstLink = 0;
        uint16_t links = 0;
        bool gathered = false;
        float areaCost = 1;
    };
    struct Node {
        float pos[3];
        float cost, total;
        uint32_t parent;  // 1 + the index of the node it was reached from; 0 for the start
        int heap;         // its place in the open list while open
        dtPolyRef id;
        uint32_t polygon;
        uint8_t flags;
    };
    struct Slot {
        uint32_t search = 0;
        uint32_t node = 0;
    };

    uint32_t PlaceOf(dtPolyRef ref) const;
    const Polygon& Gather(uint32_t place, dtPolyRef ref);
    Node* GetNode(uint32_t place, dtPolyRef ref, uint8_t state);
    void BubbleUp(int i, uint32_t node);
    void TrickleDown(int i, uint32_t node);
    void Push(uint32_t node);
    uint32_t Pop();
    dtStatus PathToNode(uint32_t node, dtPolyRef* path, int* pathCount, int maxPath) const;
    const Link* PortalLink(dtPolyRef from, dtPolyRef to);
    bool ClosestOnBoundary(dtPolyRef ref, const float* pos, float* closest) const;

    const dtNavMesh* mesh = nullptr;
    const dtQueryFilter* filter = nullptr;
    int maxNodes = 0;
    std::vector<uint32_t> tileFirst;  // each tile's first polygon's place
    std::vector<Polygon> polygons;
    std::vector<Link> links;
    std::vector<Slot> slots;  // per place and state: the node it has in the search numbered there
    std::vector<Node> nodes;
    std::vector<uint32_t> open;  // the binary heap of open nodes (indices into nodes)
    int openSize = 0;
    uint32_t nodeCount = 0;
    uint32_t search = 0;
};

}  // namespace Engine
