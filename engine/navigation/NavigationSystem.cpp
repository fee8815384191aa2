#include "engine/navigation/NavigationSystem.h"

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/Recast.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace Engine {

namespace {

constexpr int MaxPathPolys = 512;
constexpr int MaxCorners = 256;
constexpr int MaxSearchNodes = 4096;
constexpr unsigned short WalkableFlag = 1;

// Triangles of the static geometry, in world space.
struct Geometry {
    std::vector<float> verts;
    std::vector<int> tris;
    std::vector<unsigned char> areas;

    int VertexCount() const { return static_cast<int>(verts.size() / 3); }
    int TriangleCount() const { return static_cast<int>(tris.size() / 3); }

    // A convex solid from points already in world space: `faces` index into them, and each face
    // is turned to face away from `inside`.
    void AddConvex(const std::vector<Vector3>& points, const std::vector<std::array<int, 3>>& faces, Vector3 inside,
                   bool ground) {
        const int base = VertexCount();
        for (const Vector3& p : points) {
            verts.push_back(p.x);
            verts.push_back(p.y);
            verts.push_back(p.z);
        }
        for (auto f : faces) {
            const Vector3 a = points[static_cast<size_t>(f[0])], b = points[static_cast<size_t>(f[1])],
                          c = points[static_cast<size_t>(f[2])];
            const Vector3 n = Vector3::Cross(b - a, c - a);
            if (n.SqrMagnitude() < 1e-12f) continue;
            if (Vector3::Dot(n, (a + b + c) / 3.0f - inside) < 0) std::swap(f[1], f[2]);
            for (int i : f) tris.push_back(base + i);
            areas.push_back(ground ? RC_WALKABLE_AREA : RC_NULL_AREA);
        }
    }
};

// Low-poly outlines of the collider shapes, local space.
void BoxPoints(const ColliderShape& s, std::vector<Vector3>& points, std::vector<std::array<int, 3>>& faces) {
    const Vector3 h = s.size * 0.5f;
    for (int i = 0; i < 8; ++i)
        points.push_back(s.center + Vector3{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z});
    static const int quads[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    for (const auto& q : quads) {
        faces.push_back({q[0], q[1], q[2]});
        faces.push_back({q[0], q[2], q[3]});
    }
}

// A sphere (halfSegment 0) or a vertical capsule: rings of points from the bottom pole up.
void RoundPoints(const ColliderShape& s, float halfSegment, std::vector<Vector3>& points,
                 std::vector<std::array<int, 3>>& faces) {
    constexpr int Sides = 12, Steps = 4;  // around, and from a pole to the equator
    const float r = s.radius;
    std::vector<std::pair<float, float>> rings;  // height and radius of each ring
    for (int k = 1; k < Steps; ++k) {
        const float phi = Mathf::PI * 0.5f * static_cast<float>(k) / Steps;  // from the pole
        rings.emplace_back(-halfSegment - r * std::cos(phi), r * std::sin(phi));
    }
    rings.emplace_back(-halfSegment, r);
    if (halfSegment > 0) rings.emplace_back(halfSegment, r);
    for (int k = Steps - 1; k >= 1; --k) {
        const float phi = Mathf::PI * 0.5f * static_cast<float>(k) / Steps;
        rings.emplace_back(halfSegment + r * std::cos(phi), r * std::sin(phi));
    }
    points.push_back(s.center + Vector3{0, -halfSegment - r, 0});
    for (const auto& [y, radius] : rings)
        for (int i = 0; i < Sides; ++i) {
            const float theta = 2.0f * Mathf::PI * static_cast<float>(i) / Sides;
            points.push_back(s.center + Vector3{radius * std::cos(theta), y, radius * std::sin(theta)});
        }
    const int top = static_cast<int>(points.size());
    points.push_back(s.center + Vector3{0, halfSegment + r, 0});
    const int ringCount = static_cast<int>(rings.size());
    auto at = [](int ring, int i) { return 1 + ring * Sides + i % Sides; };
    for (int i = 0; i < Sides; ++i) {
        faces.push_back({0, at(0, i), at(0, i + 1)});
        faces.push_back({top, at(ringCount - 1, i + 1), at(ringCount - 1, i)});
        for (int ring = 0; ring + 1 < ringCount; ++ring) {
            faces.push_back({at(ring, i), at(ring + 1, i), at(ring + 1, i + 1)});
            faces.push_back({at(ring, i), at(ring + 1, i + 1), at(ring, i + 1)});
        }
    }
}

void AddCollider(Geometry& g, const Collider& collider, bool ground) {
    const ColliderShape s = collider.LocalShape();
    const SceneObject& host = collider.Host();
    std::vector<Vector3> points;
    std::vector<std::array<int, 3>> faces;
    switch (s.kind) {
        case ColliderShapeKind::Box: BoxPoints(s, points, faces); break;
        case ColliderShapeKind::Sphere: RoundPoints(s, 0, points, faces); break;
        case ColliderShapeKind::Capsule:
            RoundPoints(s, std::max(0.0f, s.height * 0.5f - s.radius), points, faces);
            break;
    }
    for (Vector3& p : points) p = host.TransformPoint(p);
    g.AddConvex(points, faces, host.TransformPoint(s.center), ground);
}

struct RecastParts {
    rcHeightfield* solid = nullptr;
    rcCompactHeightfield* compact = nullptr;
    rcContourSet* contours = nullptr;
    rcPolyMesh* mesh = nullptr;
    rcPolyMeshDetail* detail = nullptr;
    ~RecastParts() {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(compact);
        rcFreeContourSet(contours);
        rcFreePolyMesh(mesh);
        rcFreePolyMeshDetail(detail);
    }
};

}  // namespace

struct NavigationSystem::Impl {
    Runtime& runtime;
    NavigationSettings settings;
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
    uint32_t version = 0;
    size_t polygons = 0;
    double buildMilliseconds = 0;
    // Scratch for queries, reused: planning allocates nothing.
    mutable std::array<dtPolyRef, MaxPathPolys> polys{};
    mutable std::array<float, MaxCorners * 3> straight{};

    Impl(Runtime& rt, NavigationSettings s) : runtime(rt), settings(std::move(s)) {
        filter.setIncludeFlags(WalkableFlag);
        filter.setExcludeFlags(0);
    }
    ~Impl() { Clear(); }
    void Clear() {
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
        query = nullptr;
        mesh = nullptr;
        polygons = 0;
    }
    bool Build();
    bool Nearest(Vector3 point, const float* halfExtents, dtPolyRef& ref, Vector3& nearest) const {
        const float center[3] = {point.x, point.y, point.z};
        float out[3];
        ref = 0;
        if (dtStatusFailed(query->findNearestPoly(center, halfExtents, &filter, &ref, out)) || !ref) return false;
        nearest = {out[0], out[1], out[2]};
        return true;
    }
};

bool NavigationSystem::Impl::Build() {
    Clear();
    ++version;
    const auto started = std::chrono::steady_clock::now();
    struct Done {
        Impl& impl;
        std::chrono::steady_clock::time_point started;
        ~Done() {
            impl.buildMilliseconds =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        }
    } done{*this, started};

    // Gather the static geometry: ground first, so that an obstacle standing on the ground takes
    // over the columns it covers.
    uint32_t groundMask = 0;
    for (const std::string& name : settings.GroundLayers)
        if (const int l = runtime.GetLayers().NameToLayer(name); l >= 0) groundMask |= 1u << l;
    Geometry geometry;
    std::vector<const Collider*> obstacles;
    bool anyGround = false;
    for (const Collider* c : runtime.FindObjectsOfType<Collider>()) {
        if (!c->Enabled() || c->IsTrigger() || dynamic_cast<const CharacterController*>(c)) continue;
        if (const Rigidbody* rb = c->AttachedRigidbody(); rb && rb->Enabled() && !rb->IsKinematic()) continue;
        const int layer = c->Host().Layer();
        if (layer >= 0 && layer < 32 && ((groundMask >> layer) & 1u)) {
            AddCollider(geometry, *c, true);
            anyGround = true;
        } else {
            obstacles.push_back(c);
        }
    }
    if (!anyGround) return false;
    const int groundTriangles = geometry.TriangleCount();
    for (const Collider* c : obstacles) AddCollider(geometry, *c, false);

    rcContext context(false);
    rcConfig cfg{};
    cfg.cs = settings.CellSize;
    cfg.ch = settings.CellHeight;
    cfg.walkableSlopeAngle = settings.MaxSlope;
    cfg.walkableHeight = static_cast<int>(std::ceil(settings.AgentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(settings.MaxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(settings.AgentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.detailSampleDist = cfg.cs * 6.0f;
    cfg.detailSampleMaxError = cfg.ch;
    rcCalcBounds(geometry.verts.data(), geometry.VertexCount(), cfg.bmin, cfg.bmax);
    cfg.bmax[1] += settings.AgentHeight;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

    // Up-facing ground is walkable; the ground's sides and every obstacle are not.
    std::vector<unsigned char> walkable(static_cast<size_t>(groundTriangles), RC_NULL_AREA);
    rcMarkWalkableTriangles(&context, cfg.walkableSlopeAngle, geometry.verts.data(), geometry.VertexCount(),
                            geometry.tris.data(), groundTriangles, walkable.data());
    std::copy(walkable.begin(), walkable.end(), geometry.areas.begin());

    RecastParts parts;
    parts.solid = rcAllocHeightfield();
    if (!parts.solid || !rcCreateHeightfield(&context, *parts.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return false;
    if (!rcRasterizeTriangles(&context, geometry.verts.data(), geometry.VertexCount(), geometry.tris.data(),
                              geometry.areas.data(), groundTriangles, *parts.solid, cfg.walkableClimb))
        return false;
    if (geometry.TriangleCount() > groundTriangles &&
        !rcRasterizeTriangles(&context, geometry.verts.data(), geometry.VertexCount(),
                              geometry.tris.data() + groundTriangles * 3, geometry.areas.data() + groundTriangles,
                              geometry.TriangleCount() - groundTriangles, *parts.solid, cfg.walkableClimb))
        return false;
    rcFilterLowHangingWalkableObstacles(&context, cfg.walkableClimb, *parts.solid);
    rcFilterLedgeSpans(&context, cfg.walkableHeight, cfg.walkableClimb, *parts.solid);
    rcFilterWalkableLowHeightSpans(&context, cfg.walkableHeight, *parts.solid);

    parts.compact = rcAllocCompactHeightfield();
    if (!parts.compact ||
        !rcBuildCompactHeightfield(&context, cfg.walkableHeight, cfg.walkableClimb, *parts.solid, *parts.compact))
        return false;
    if (!rcErodeWalkableArea(&context, cfg.walkableRadius, *parts.compact)) return false;
    if (!rcBuildDistanceField(&context, *parts.compact)) return false;
    if (!rcBuildRegions(&context, *parts.compact, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return false;
    parts.contours = rcAllocContourSet();
    if (!parts.contours || !rcBuildContours(&context, *parts.compact, cfg.maxSimplificationError, cfg.maxEdgeLen,
                                            *parts.contours))
        return false;
    parts.mesh = rcAllocPolyMesh();
    if (!parts.mesh || !rcBuildPolyMesh(&context, *parts.contours, cfg.maxVertsPerPoly, *parts.mesh)) return false;
    parts.detail = rcAllocPolyMeshDetail();
    if (!parts.detail || !rcBuildPolyMeshDetail(&context, *parts.mesh, *parts.compact, cfg.detailSampleDist,
                                                cfg.detailSampleMaxError, *parts.detail))
        return false;
    if (parts.mesh->npolys == 0) return false;
    for (int i = 0; i < parts.mesh->npolys; ++i)
        parts.mesh->flags[i] = parts.mesh->areas[i] == RC_WALKABLE_AREA ? WalkableFlag : 0;

    dtNavMeshCreateParams params{};
    params.verts = parts.mesh->verts;
    params.vertCount = parts.mesh->nverts;
    params.polys = parts.mesh->polys;
    params.polyAreas = parts.mesh->areas;
    params.polyFlags = parts.mesh->flags;
    params.polyCount = parts.mesh->npolys;
    params.nvp = parts.mesh->nvp;
    params.detailMeshes = parts.detail->meshes;
    params.detailVerts = parts.detail->verts;
    params.detailVertsCount = parts.detail->nverts;
    params.detailTris = parts.detail->tris;
    params.detailTriCount = parts.detail->ntris;
    params.walkableHeight = settings.AgentHeight;
    params.walkableRadius = settings.AgentRadius;
    params.walkableClimb = settings.MaxClimb;
    std::copy(parts.mesh->bmin, parts.mesh->bmin + 3, params.bmin);
    std::copy(parts.mesh->bmax, parts.mesh->bmax + 3, params.bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) {
        Debug::LogWarning("navigation: the mesh has too many vertices for one tile; try a larger cell size");
        return false;
    }
    mesh = dtAllocNavMesh();
    if (!mesh || dtStatusFailed(mesh->init(data, size, DT_TILE_FREE_DATA))) {
        if (!mesh) dtFree(data);
        Clear();
        return false;
    }
    query = dtAllocNavMeshQuery();
    if (!query || dtStatusFailed(query->init(mesh, MaxSearchNodes))) {
        Clear();
        return false;
    }
    polygons = static_cast<size_t>(parts.mesh->npolys);
    return true;
}

NavigationSystem::NavigationSystem(Runtime& runtime) : NavigationSystem(runtime, [&] {
    const auto file = runtime.DataDir() / "ProjectSettings" / "Navigation.json";
    return std::filesystem::exists(file) ? NavigationSettings::Load(file) : NavigationSettings{};
}()) {}

NavigationSystem::NavigationSystem(Runtime& runtime, NavigationSettings settings)
    : impl(std::make_unique<Impl>(runtime, std::move(settings))) {}

NavigationSystem::~NavigationSystem() = default;

void NavigationSystem::SceneLoaded(Scene&) { Rebuild(); }

bool NavigationSystem::Rebuild() { return impl->Build(); }

bool NavigationSystem::HasMesh() const { return impl->query != nullptr; }

const NavigationSettings& NavigationSystem::Settings() const { return impl->settings; }

uint32_t NavigationSystem::MeshVersion() const { return impl->version; }

size_t NavigationSystem::PolygonCount() const { return impl->polygons; }

double NavigationSystem::LastBuildMilliseconds() const { return impl->buildMilliseconds; }

std::optional<Vector3> NavigationSystem::SamplePosition(Vector3 point, float maxDistance) const {
    if (!impl->query || !(maxDistance >= 0)) return std::nullopt;
    const float extents[3] = {maxDistance, maxDistance, maxDistance};
    dtPolyRef ref;
    Vector3 nearest;
    if (!impl->Nearest(point, extents, ref, nearest)) return std::nullopt;
    if (Vector3::Distance(point, nearest) > maxDistance) return std::nullopt;
    return nearest;
}

bool NavigationSystem::CalculatePath(Vector3 from, Vector3 to, NavMeshPath& path) const {
    path.Clear();
    if (!impl->query) return false;
    const NavigationSettings& s = impl->settings;
    // Horizontally as far as the snap distance, vertically a body's height: a point given at a
    // character's feet or at its middle finds the ground it stands on.
    const float extents[3] = {std::max(s.SnapDistance, s.CellSize), s.AgentHeight, std::max(s.SnapDistance, s.CellSize)};
    auto horizontal = [](Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); };
    dtPolyRef startRef, endRef;
    Vector3 start, end;
    if (!impl->Nearest(from, extents, startRef, start) || horizontal(from, start) > s.SnapDistance + 1e-3f) return false;
    if (!impl->Nearest(to, extents, endRef, end) || horizontal(to, end) > s.SnapDistance + 1e-3f) return false;
    int count = 0;
    const float a[3] = {start.x, start.y, start.z}, b[3] = {end.x, end.y, end.z};
    const dtStatus found =
        impl->query->findPath(startRef, endRef, a, b, &impl->filter, impl->polys.data(), &count, MaxPathPolys);
    // A partial result stops short of the destination: not a path to it.
    if (dtStatusFailed(found) || (found & DT_PARTIAL_RESULT) || count == 0 || impl->polys[static_cast<size_t>(count - 1)] != endRef)
        return false;
    int corners = 0;
    if (dtStatusFailed(impl->query->findStraightPath(a, b, impl->polys.data(), count, impl->straight.data(), nullptr,
                                                     nullptr, &corners, MaxCorners)) ||
        corners == 0)
        return false;
    path.corners.push_back(from);
    for (int i = 1; i < corners; ++i)
        path.corners.push_back({impl->straight[static_cast<size_t>(i * 3)], impl->straight[static_cast<size_t>(i * 3 + 1)],
                                impl->straight[static_cast<size_t>(i * 3 + 2)]});
    if (corners == 1) path.corners.push_back(end);
    path.status = NavMeshPathStatus::PathComplete;
    return true;
}

NavMeshPath NavigationSystem::FindPath(Vector3 from, Vector3 to) const {
    NavMeshPath path;
    CalculatePath(from, to, path);
    return path;
}

}  // namespace Engine
