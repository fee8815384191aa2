#pragma once
#include "engine/math/Vector3.h"
#include "engine/render/MeshData.h"
#include "engine/render/MeshKey.h"

namespace Engine {

// Makes the procedural meshes. A mesh is built at its unit size (a 1x1x1 box, a sphere of
// diameter 1, a capsule of diameter 1 and height key.shape / 64, flat shapes of diameter 1);
// the renderer scales it by the component's size.
class MeshBuilder {
public:
    static constexpr int DefaultSegments = 16;
    static constexpr int MinSegments = 3;
    static constexpr int MaxSegments = 64;

    // The key for a shape of this kind, size and detail. `innerRatio` is the ring's inner
    // diameter over its outer one.
    static MeshKey KeyFor(MeshKind kind, Vector3 size, int segments, float innerRatio);
    // The scale that turns the unit mesh of KeyFor(...) into the requested size.
    static Vector3 ScaleFor(MeshKind kind, Vector3 size);
    static MeshData Build(const MeshKey& key);
};

}  // namespace Engine
