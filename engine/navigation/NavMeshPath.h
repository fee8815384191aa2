#pragma once
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/navigation/NavMeshPathStatus.h"

namespace Engine {

// A planned path: its corners from the start to the destination (both included), straight lines
// between them.
struct NavMeshPath {
    std::vector<Vector3> corners;
    NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;

    bool IsValid() const { return status == NavMeshPathStatus::PathComplete; }
    // Sum of the straight pieces; 0 without a path.
    float Length() const {
        float length = 0;
        for (size_t i = 1; i < corners.size(); ++i) length += Vector3::Distance(corners[i - 1], corners[i]);
        return length;
    }
    void Clear() {
        corners.clear();
        status = NavMeshPathStatus::PathInvalid;
    }
};

}  // namespace Engine
