#pragma once
#include <cstdint>

#include "engine/render/MeshKind.h"

namespace Engine {

// Identifies one generated mesh. Sizes are applied as a scale when drawing, so a mesh depends
// only on what a scale cannot express: the number of segments of round shapes, a capsule's
// height relative to its diameter and a ring's inner diameter relative to its outer one
// (both kept in 1/64 steps so nearby values share a mesh).
struct MeshKey {
    MeshKind kind = MeshKind::Box;
    uint16_t segments = 0;
    uint16_t shape = 0;  // capsule: height / diameter * 64; ring: inner / outer * 64; else 0

    constexpr bool operator==(const MeshKey&) const = default;
    constexpr bool operator<(const MeshKey& o) const {
        if (kind != o.kind) return kind < o.kind;
        if (segments != o.segments) return segments < o.segments;
        return shape < o.shape;
    }
};

}  // namespace Engine
