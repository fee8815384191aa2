#include "engine/render/MeshBuilder.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Mathf.h"

namespace Engine {

namespace {

// One row of a surface of revolution around the y axis: its radius, height and the outward
// normal of the profile at that row (in the plane of radius and height).
struct ProfileRow {
    float radius, y, normalRadius, normalY;
};

// Revolves rows given from top to bottom; the seam column is repeated so each column has its
// own texture-free copy and the indices stay a plain grid.
void Revolve(MeshData& mesh, const ProfileRow* rows, int rowCount, int segments) {
    const uint32_t base = static_cast<uint32_t>(mesh.vertices.size());
    const int columns = segments + 1;
    for (int i = 0; i < rowCount; ++i) {
        for (int j = 0; j < columns; ++j) {
            const float phi = 2.0f * Mathf::PI * static_cast<float>(j % segments) / static_cast<float>(segments);
            const float c = std::cos(phi), s = std::sin(phi);
            const ProfileRow& r = rows[i];
            mesh.vertices.push_back({{r.radius * c, r.y, r.radius * s},
                                     Vector3{r.normalRadius * c, r.normalY, r.normalRadius * s}.Normalized()});
        }
    }
    for (int i = 0; i + 1 < rowCount; ++i) {
        for (int j = 0; j < segments; ++j) {
            const uint32_t a = base + static_cast<uint32_t>(i * columns + j);
            const uint32_t b = a + 1;                              // same row, next column
            const uint32_t c = a + static_cast<uint32_t>(columns);  // next row down
            const uint32_t d = c + 1;
            // Moving down the profile and around toward +z, (a, b, c) faces outward.
            if (rows[i].radius > 1e-6f) mesh.indices.insert(mesh.indices.end(), {a, b, c});
            if (rows[i + 1].radius > 1e-6f) mesh.indices.insert(mesh.indices.end(), {b, d, c});
        }
    }
}

// A flat disc (or annulus when inner > 0) at height y facing up (+1) or down (-1).
void FlatCircle(MeshData& mesh, float outer, float inner, float y, float facing, int segments) {
    const uint32_t base = static_cast<uint32_t>(mesh.vertices.size());
    const Vector3 normal{0, facing, 0};
    auto point = [&](float radius, int j) {
        const float phi = 2.0f * Mathf::PI * static_cast<float>(j % segments) / static_cast<float>(segments);
        return Vector3{radius * std::cos(phi), y, radius * std::sin(phi)};
    };
    if (inner <= 1e-6f) {
        mesh.vertices.push_back({{0, y, 0}, normal});
        for (int j = 0; j < segments; ++j) mesh.vertices.push_back({point(outer, j), normal});
        for (int j = 0; j < segments; ++j) {
            const uint32_t p = base + 1 + static_cast<uint32_t>(j);
            const uint32_t q = base + 1 + static_cast<uint32_t>((j + 1) % segments);
            if (facing > 0)
                mesh.indices.insert(mesh.indices.end(), {base, q, p});
            else
                mesh.indices.insert(mesh.indices.end(), {base, p, q});
        }
        return;
    }
    for (int j = 0; j < segments; ++j) {
        mesh.vertices.push_back({point(inner, j), normal});
        mesh.vertices.push_back({point(outer, j), normal});
    }
    for (int j = 0; j < segments; ++j) {
        const uint32_t i0 = base + static_cast<uint32_t>(2 * j), o0 = i0 + 1;
        const uint32_t i1 = base + static_cast<uint32_t>(2 * ((j + 1) % segments)), o1 = i1 + 1;
        if (facing > 0) {
            mesh.indices.insert(mesh.indices.end(), {i0, o1, o0});
            mesh.indices.insert(mesh.indices.end(), {i0, i1, o1});
        } else {
            mesh.indices.insert(mesh.indices.end(), {i0, o0, o1});
            mesh.indices.insert(mesh.indices.end(), {i0, o1, i1});
        }
    }
}

// A flat quad centred on `centre` spanned by u and v, facing u x v.
void Quad(MeshData& mesh, Vector3 centre, Vector3 u, Vector3 v) {
    const uint32_t base = static_cast<uint32_t>(mesh.vertices.size());
    const Vector3 normal = Vector3::Cross(u, v).Normalized();
    mesh.vertices.push_back({centre - u - v, normal});
    mesh.vertices.push_back({centre + u - v, normal});
    mesh.vertices.push_back({centre + u + v, normal});
    mesh.vertices.push_back({centre - u + v, normal});
    mesh.indices.insert(mesh.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void Box(MeshData& mesh) {
    const float h = 0.5f;
    const Vector3 x{h, 0, 0}, y{0, h, 0}, z{0, 0, h};
    Quad(mesh, x, y, z);     // +x
    Quad(mesh, -x, z, y);    // -x
    Quad(mesh, y, z, x);     // +y
    Quad(mesh, -y, x, z);    // -y
    Quad(mesh, z, x, y);     // +z
    Quad(mesh, -z, y, x);    // -z
}

void Sphere(MeshData& mesh, int segments, float centreOffset) {
    // Two hemispheres of radius 0.5 whose centres lie at +-centreOffset: a sphere when the
    // offset is 0, a capsule otherwise (the rows at the equator join into its cylinder).
    const int half = std::max(2, segments / 4);
    std::vector<ProfileRow> rows;
    rows.reserve(static_cast<size_t>(2 * half + 2));
    for (int i = 0; i <= half; ++i) {
        const float theta = 0.5f * Mathf::PI * static_cast<float>(i) / static_cast<float>(half);
        rows.push_back({0.5f * std::sin(theta), centreOffset + 0.5f * std::cos(theta), std::sin(theta), std::cos(theta)});
    }
    for (int i = centreOffset > 0 ? 0 : 1; i <= half; ++i) {
        const float theta = 0.5f * Mathf::PI + 0.5f * Mathf::PI * static_cast<float>(i) / static_cast<float>(half);
        rows.push_back({0.5f * std::sin(theta), -centreOffset + 0.5f * std::cos(theta), std::sin(theta), std::cos(theta)});
    }
    rows.front().radius = 0;
    rows.back().radius = 0;
    Revolve(mesh, rows.data(), static_cast<int>(rows.size()), segments);
}

}  // namespace

MeshKey MeshBuilder::KeyFor(MeshKind kind, Vector3 size, int segments, float innerRatio) {
    MeshKey key;
    key.kind = kind;
    if (kind != MeshKind::Box && kind != MeshKind::Plane)
        key.segments = static_cast<uint16_t>(std::clamp(segments, MinSegments, MaxSegments));
    if (kind == MeshKind::Capsule) {
        const float diameter = std::max(std::fabs(size.x), 1e-4f);
        const float ratio = std::clamp(std::fabs(size.y) / diameter, 1.0f, 32.0f);
        key.shape = static_cast<uint16_t>(std::lround(ratio * 64.0f));
    } else if (kind == MeshKind::Ring) {
        const float ratio = std::isfinite(innerRatio) ? std::clamp(innerRatio, 0.0f, 63.0f / 64.0f) : 0.5f;
        key.shape = static_cast<uint16_t>(std::lround(ratio * 64.0f));
    }
    return key;
}

Vector3 MeshBuilder::ScaleFor(MeshKind kind, Vector3 size) {
    switch (kind) {
        case MeshKind::Capsule: return {size.x, size.x, size.z};  // the height is in the mesh
        case MeshKind::Plane:
        case MeshKind::Ring:
        case MeshKind::Disc: return {size.x, 1.0f, size.z};
        default: return size;
    }
}

MeshData MeshBuilder::Build(const MeshKey& key) {
    MeshData mesh;
    const int segments = std::clamp<int>(key.segments, MinSegments, MaxSegments);
    switch (key.kind) {
        case MeshKind::Box: Box(mesh); break;
        case MeshKind::Sphere: Sphere(mesh, segments, 0.0f); break;
        case MeshKind::Capsule: {
            const float height = std::max(1.0f, static_cast<float>(key.shape) / 64.0f);
            Sphere(mesh, segments, 0.5f * height - 0.5f);
            break;
        }
        case MeshKind::Cylinder: {
            const ProfileRow rows[] = {{0.5f, 0.5f, 1, 0}, {0.5f, -0.5f, 1, 0}};
            Revolve(mesh, rows, 2, segments);
            FlatCircle(mesh, 0.5f, 0.0f, 0.5f, 1.0f, segments);
            FlatCircle(mesh, 0.5f, 0.0f, -0.5f, -1.0f, segments);
            break;
        }
        case MeshKind::Cone: {
            // Slant normal of a cone of radius 0.5 and height 1: (height, radius) normalised.
            const float nr = 1.0f / std::sqrt(1.25f), ny = 0.5f / std::sqrt(1.25f);
            const ProfileRow rows[] = {{0.0f, 0.5f, nr, ny}, {0.5f, -0.5f, nr, ny}};
            Revolve(mesh, rows, 2, segments);
            FlatCircle(mesh, 0.5f, 0.0f, -0.5f, -1.0f, segments);
            break;
        }
        case MeshKind::Plane: Quad(mesh, {}, {0, 0, 0.5f}, {0.5f, 0, 0}); break;
        case MeshKind::Ring:
            FlatCircle(mesh, 0.5f, 0.5f * static_cast<float>(key.shape) / 64.0f, 0.0f, 1.0f, segments);
            break;
        case MeshKind::Disc: FlatCircle(mesh, 0.5f, 0.0f, 0.0f, 1.0f, segments); break;
    }
    return mesh;
}

}  // namespace Engine
