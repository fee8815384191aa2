#pragma once
#include <cstdint>
#include <vector>

#include "engine/math/Vector3.h"

namespace Engine {

// Triangles of one generated mesh: positions with normals, three indices per triangle. The
// winding is counter-clockwise seen from outside by the right-hand rule, i.e.
// Cross(b - a, c - a) points outward.
struct MeshData {
    struct Vertex {
        Vector3 position;
        Vector3 normal;
    };
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
};

}  // namespace Engine
