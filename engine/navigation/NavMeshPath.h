#pragma once
#include <cstdint>
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/navigation/NavMeshPathStatus.h"

namespace Engine {

// A planned path: its corners from the start to the destination (both included), straight lines
// between them.
struct NavMeshPath {
    std::vector<Vector3> corners;
    NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;

    // Where the last plan into this path met the mesh, for the NavigationSystem only: planning
    // into the same path again skips the searches whose answers it already has (the destination's
    // polygon while the destination and the mesh stay; the polygon the start still stands on, or
    // the next one along the last plan's way).
    // Clear() keeps it; a path planned on another mesh is recognised as such.
    struct MeshHint {
        uint64_t build = 0;  // which build of which mesh the destination's answer belongs to
        uint64_t startPolygon = 0, nextPolygon = 0, endPolygon = 0;
        Vector3 target, end;  // the destination asked for, and its point on the mesh
        // Of a cut path: the polygons its plan crosses, from the start's to the destination's
        // (the storage is reused from plan to plan), and the start's point on the mesh.
        std::vector<uint64_t> corridor;
        Vector3 start;
    } hint;
    // The corners stop short of the destination: only the first few were drawn (a walker
    // heading for the next corner needs no more), NavigationSystem::CompletePath draws the rest.
    bool cut = false;

    bool IsValid() const { return status == NavMeshPathStatus::PathComplete; }
    // Sum of the straight pieces; 0 without a path (of a cut path, only of those drawn).
    float Length() const {
        float length = 0;
        for (size_t i = 1; i < corners.size(); ++i) length += Vector3::Distance(corners[i - 1], corners[i]);
        return length;
    }
    void Clear() {
        corners.clear();
        status = NavMeshPathStatus::PathInvalid;
        cut = false;
    }
};

}  // namespace Engine
