#include "engine/navigation/NavigationSystem.h"

#include "engine/navigation/PolygonSearch.h"

#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/Recast.h>
#include <recastnavigation/RecastAlloc.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>

#include <fmt/format.h>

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
// The mesh is built in square tiles of this many cells, so a change rebuilds only its tiles.
constexpr int TileCells = 64;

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

// Reused between colliders, so gathering the geometry allocates only while it grows.
struct ShapeScratch {
    std::vector<Vector3> points;
    std::vector<std::array<int, 3>> faces;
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
    std::array<std::pair<float, float>, 2 * Steps> rings{};  // height and radius of each ring
    int ringCount = 0;
    for (int k = 1; k < Steps; ++k) {
        const float phi = Mathf::PI * 0.5f * static_cast<float>(k) / Steps;  // from the pole
        rings[static_cast<size_t>(ringCount++)] = {-halfSegment - r * std::cos(phi), r * std::sin(phi)};
    }
    rings[static_cast<size_t>(ringCount++)] = {-halfSegment, r};
    if (halfSegment > 0) rings[static_cast<size_t>(ringCount++)] = {halfSegment, r};
    for (int k = Steps - 1; k >= 1; --k) {
        const float phi = Mathf::PI * 0.5f * static_cast<float>(k) / Steps;
        rings[static_cast<size_t>(ringCount++)] = {halfSegment + r * std::cos(phi), r * std::sin(phi)};
    }
    points.push_back(s.center + Vector3{0, -halfSegment - r, 0});
    for (int ring = 0; ring < ringCount; ++ring)
        for (int i = 0; i < Sides; ++i) {
            const auto [y, radius] = rings[static_cast<size_t>(ring)];
            const float theta = 2.0f * Mathf::PI * static_cast<float>(i) / Sides;
            points.push_back(s.center + Vector3{radius * std::cos(theta), y, radius * std::sin(theta)});
        }
    const int top = static_cast<int>(points.size());
    points.push_back(s.center + Vector3{0, halfSegment + r, 0});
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

void AddCollider(Geometry& g, const Collider& collider, bool ground, ShapeScratch& scratch) {
    const ColliderShape s = collider.LocalShape();
    const SceneObject& host = collider.Host();
    std::vector<Vector3>& points = scratch.points;
    std::vector<std::array<int, 3>>& faces = scratch.faces;
    points.clear();
    faces.clear();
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

// ---- Recast's memory while a tile is built ----

// Everything Recast allocates while one tile is built is freed before the tile is done, so it
// comes from blocks kept from one tile to the next: once warm, rebuilding the tiles under a
// broken prop asks the heap for nothing but the finished tile.
class TileArena {
public:
    void* Allocate(size_t size) {
        size = (size + 15) & ~size_t{15};
        for (Block& b : blocks)
            if (b.size - b.used >= size) {
                void* p = b.bytes.get() + b.used;
                b.used += size;
                return p;
            }
        const size_t blockSize = std::max(size, BlockBytes);
        blocks.push_back({std::unique_ptr<unsigned char[]>(new unsigned char[blockSize]), blockSize, size});
        return blocks.back().bytes.get();
    }
    bool Owns(const void* p) const {
        const auto* q = static_cast<const unsigned char*>(p);
        for (const Block& b : blocks)
            if (q >= b.bytes.get() && q < b.bytes.get() + b.size) return true;
        return false;
    }
    void Reset() {
        for (Block& b : blocks) b.used = 0;
    }

private:
    static constexpr size_t BlockBytes = 4u << 20;
    struct Block {
        std::unique_ptr<unsigned char[]> bytes;
        size_t size = 0, used = 0;
    };
    std::vector<Block> blocks;
};

// The arena of the tile being built on this thread; Recast's other allocations (none today)
// go to the heap as they would without us.
thread_local TileArena* activeArena = nullptr;

void* RecastAllocate(size_t size, rcAllocHint) { return activeArena ? activeArena->Allocate(size) : std::malloc(size); }

void RecastFree(void* p) {
    if (!p || (activeArena && activeArena->Owns(p))) return;  // an arena's memory goes at its reset
    std::free(p);
}

// Routes Recast through `arena` for as long as it lives; every Recast object made meanwhile
// must be freed before it ends.
struct ArenaScope {
    explicit ArenaScope(TileArena& arena) : previous(activeArena) {
        arena.Reset();
        activeArena = &arena;
    }
    ~ArenaScope() { activeArena = previous; }
    ArenaScope(const ArenaScope&) = delete;
    ArenaScope& operator=(const ArenaScope&) = delete;
    TileArena* previous;
};

// ---- The cache of meshes built at scene load ----

// Bump when the layout of a cache file changes.
constexpr uint64_t CacheFormat = 1;
constexpr char CacheMagic[8] = {'T', 'H', 'K', 'N', 'A', 'V', 'C', '1'};
constexpr const char* CacheExtension = ".navmesh";
// Arenas kept; the least recently written go first.
constexpr size_t MaxCachedMeshes = 32;
// A larger file is not a mesh of ours.
constexpr uintmax_t MaxCacheFileBytes = 256u << 20;

// A 128-bit hash of words, for cache keys and the check of a file's contents (not for
// security: the cache is the player's own folder).
struct Hasher {
    uint64_t a = 0x9E3779B97F4A7C15ull, b = 0xC2B2AE3D27D4EB4Full;
    void Word(uint64_t w) {
        a = std::rotl(a ^ w, 31) * 0x9E3779B97F4A7C15ull;
        b = (std::rotl(b + w, 27) * 0xC2B2AE3D27D4EB4Full) ^ a;
    }
    void Bytes(const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        Word(size);
        for (; size >= 8; p += 8, size -= 8) {
            uint64_t w;
            std::memcpy(&w, p, 8);
            Word(w);
        }
        if (size > 0) {
            uint64_t w = 0;
            std::memcpy(&w, p, size);
            Word(w);
        }
    }
    void Float(float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        Word(bits);
    }
    static uint64_t Finish(uint64_t h) {
        h ^= h >> 33;
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 33;
        h *= 0xC4CEB9FE1A85EC53ull;
        return h ^ (h >> 33);
    }
    std::array<uint64_t, 2> Result() const { return {Finish(a ^ std::rotl(b, 17)), Finish(b + a)}; }
};

// The file header; tiles follow, each as four 32-bit integers (x, z, polygons, bytes) and its
// Detour data.
struct CacheHeader {
    char magic[8];
    uint64_t key[2];
    uint64_t check[2];  // hash of everything after the header
    uint32_t tiles;
    uint32_t reserved;
};

// What makes this program's meshes what they are besides their inputs: the build code itself.
// A rebuilt program has another file time or size, so it never reads an older build's meshes.
void HashProgram(Hasher& h) {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return;
    const std::string name = self.string();
    h.Bytes(name.data(), name.size());
    const auto size = std::filesystem::file_size(self, ec);
    h.Word(ec ? 0 : size);
    const auto written = std::filesystem::last_write_time(self, ec);
    h.Word(ec ? 0 : static_cast<uint64_t>(written.time_since_epoch().count()));
}

void AppendInts(std::string& out, std::initializer_list<int32_t> values) {
    for (int32_t v : values) out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

uint64_t NextBuild() {
    static std::atomic<uint64_t> builds{0};
    return builds.fetch_add(1, std::memory_order_relaxed) + 1;
}

// ---- The cache of tiles rebuilt during play ----

// A broken prop changes the few tiles around it, and the same way in every match that breaks
// it: each tile rebuilt during play is kept in the cache folder under a key of everything its
// build reads (the triangles over it, its place and bounds, the settings, the mesh's grid and
// this program), so the same tile rebuilt from the same geometry is read back instead of built.
// Reading one back asks the heap for nothing but the tile's own Detour memory, like a build.
constexpr char TileMagic[8] = {'T', 'H', 'K', 'N', 'A', 'V', 'T', '1'};
constexpr const char* TileExtension = ".navtile";
// Tile files kept; each write beyond this removes the least recently written one.
constexpr size_t MaxCachedTiles = 512;
// A larger tile is not one of ours.
constexpr int32_t MaxTileBytes = 16 << 20;

// The file: this header, then the tile's Detour data (none for a tile without walkable ground).
struct TileHeader {
    char magic[8];
    uint64_t key[2];
    uint64_t check[2];  // hash of the polygon and byte counts and of the data
    int32_t polygons;
    int32_t bytes;
};

std::array<uint64_t, 2> TileCheck(const TileHeader& header, const unsigned char* data) {
    Hasher h;
    h.Word(static_cast<uint64_t>(static_cast<uint32_t>(header.polygons)));
    h.Word(static_cast<uint64_t>(static_cast<uint32_t>(header.bytes)));
    h.Bytes(data, static_cast<size_t>(std::max(0, header.bytes)));
    return h.Result();
}

bool ReadAll(int fd, void* into, size_t size) {
    auto* p = static_cast<unsigned char*>(into);
    while (size > 0) {
        const ssize_t n = ::read(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool WriteAll(int fd, const void* from, size_t size) {
    const auto* p = static_cast<const unsigned char*>(from);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Keeps the folder's tile files within MaxCachedTiles: the least recently written goes.
void PruneTiles(const char* directory) {
    DIR* dir = ::opendir(directory);
    if (!dir) return;
    size_t count = 0;
    char oldest[256] = {};
    timespec oldestTime{};
    const size_t extension = std::strlen(TileExtension);
    while (const dirent* entry = ::readdir(dir)) {
        const size_t length = std::strlen(entry->d_name);
        if (entry->d_name[0] == '.' || length <= extension || length >= sizeof oldest ||
            std::strcmp(entry->d_name + length - extension, TileExtension) != 0)
            continue;
        struct stat info;
        if (::fstatat(::dirfd(dir), entry->d_name, &info, 0) != 0) continue;
        ++count;
        const timespec written = info.st_mtim;
        if (count == 1 || written.tv_sec < oldestTime.tv_sec ||
            (written.tv_sec == oldestTime.tv_sec && written.tv_nsec < oldestTime.tv_nsec)) {
            oldestTime = written;
            std::memcpy(oldest, entry->d_name, length + 1);
        }
    }
    if (count > MaxCachedTiles) ::unlinkat(::dirfd(dir), oldest, 0);
    ::closedir(dir);
}

// How far inside a polygon's edges (world units, across the ground) a point must be for the
// polygon to be the only one under it: far more than the rounding of the edges' tests.
constexpr float InsideMargin = 0.01f;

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
    // Unique to one build of one system's mesh (across every system of the process), so a hint
    // kept in a path is never taken for another mesh's.
    uint64_t build = 0;
    size_t polygons = 0;
    double buildMilliseconds = 0;
    // Scratch for queries, reused: planning allocates nothing.
    mutable std::array<dtPolyRef, MaxPathPolys> polys{};
    mutable std::array<float, MaxCorners * 3> straight{};
    mutable std::array<unsigned char, MaxCorners> straightFlags{};
    // Detour's polygon search and corner drawing on tables of the mesh (PolygonSearch); Detour's
    // own findPath and findStraightPath where it cannot stand in, or when asked to (to compare).
    mutable PolygonSearch search;
    bool searchReady = false;
    bool detourSearch = false;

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
        searchReady = false;
        polygons = 0;
    }
    // The static geometry of the last build, kept for rebuilding parts of the mesh.
    Geometry geometry;
    int groundTriangles = 0;
    // The tile grid: its corner, the top of its columns, its size and each tile's polygons.
    float origin[3] = {0, 0, 0};
    float top = 0;
    int tilesX = 0, tilesZ = 0;
    std::vector<int> tilePolygons;
    // Scratch for the triangles of one tile.
    mutable std::vector<int> tileTris;
    mutable std::vector<unsigned char> tileAreas;
    mutable TileArena arena;
    // Scratch of Gather, kept so a rebuild during play reuses it.
    std::vector<Collider*> colliders;
    std::vector<const Collider*> obstacles;
    std::vector<unsigned char> walkable;
    ShapeScratch shape;
    bool fullRebuildRequested = false;
    std::vector<std::pair<Vector3, Vector3>> requestedAreas;
    std::filesystem::path cacheDirectory;
    bool fromCache = false;
    dtNavMeshParams meshParams{};
    // What every tile key of this mesh starts from (the program, settings and grid), ready while
    // there is a cache folder; and the tiles rebuilt during play that were read from it.
    Hasher tileKeyBase;
    bool tileKeysReady = false;
    size_t tilesFromCache = 0;

    // Measures a build into buildMilliseconds, however it ends.
    struct Stopwatch {
        Impl& impl;
        std::chrono::steady_clock::time_point started;
        ~Stopwatch() {
            impl.buildMilliseconds =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        }
    };

    bool Gather();
    rcConfig TileConfig(int tileX, int tileZ) const;
    bool OverTile(const rcConfig& cfg, int triangle) const;
    unsigned char* BuildTile(int tileX, int tileZ, int& size, int& polygonCount) const;
    bool AddTile(int tileX, int tileZ, std::string* keep);
    bool AddTileData(int tileX, int tileZ, unsigned char* data, int size, int polygonCount);
    std::array<uint64_t, 2> TileKey(int tileX, int tileZ) const;
    bool TileFile(const std::array<uint64_t, 2>& key, char (&path)[PATH_MAX]) const;
    unsigned char* ReadTile(const std::array<uint64_t, 2>& key, const char* path, int& size, int& polygonCount) const;
    void WriteTile(const std::array<uint64_t, 2>& key, const char* path, const unsigned char* data, int size,
                   int polygonCount) const;
    bool RebuildTile(int tileX, int tileZ);
    bool InitMesh();
    std::array<uint64_t, 2> CacheKey() const;
    std::filesystem::path CacheFile(const std::array<uint64_t, 2>& key) const;
    bool LoadCached(const std::array<uint64_t, 2>& key);
    void SaveCached(const std::array<uint64_t, 2>& key, const std::string& tiles, uint32_t tileCount) const;
    bool Build(bool useCache = false);
    bool RebuildArea(Vector3 min, Vector3 max);
    bool OnPolygon(dtPolyRef ref, Vector3 point, Vector3& nearest) const;
    std::array<float, 3> SnapExtents() const;
    // Whether `onMesh`, the mesh's point nearest to `point`, is close enough across the ground.
    bool Snapped(Vector3 point, Vector3 onMesh) const;
    dtPolyRef End(Vector3 to, NavMeshPath::MeshHint& hint) const;
    bool Pull(Vector3 from, Vector3 start, Vector3 end, const dtPolyRef* route, int count, int maxCorners,
              NavMeshPath& path) const;
    void PrepareSearch() { searchReady = mesh && search.Prepare(*mesh, filter, MaxSearchNodes); }
    dtStatus FindPath(dtPolyRef startRef, dtPolyRef endRef, const float* a, const float* b, int& count) const {
        if (searchReady && !detourSearch) return search.FindPath(startRef, endRef, a, b, polys.data(), &count, MaxPathPolys);
        return query->findPath(startRef, endRef, a, b, &filter, polys.data(), &count, MaxPathPolys);
    }
    bool Nearest(Vector3 point, const float* halfExtents, dtPolyRef& ref, Vector3& nearest) const {
        const float center[3] = {point.x, point.y, point.z};
        float out[3];
        ref = 0;
        if (dtStatusFailed(query->findNearestPoly(center, halfExtents, &filter, &ref, out)) || !ref) return false;
        nearest = {out[0], out[1], out[2]};
        return true;
    }
};

// The answer the nearest-polygon search gives for `point`, found without the search when it is
// known already: the search takes a polygon under the point within the mesh's climb of its
// surface over any other, and when the point is well inside this one's edges (polygons of the
// mesh never overlap across the ground, and walkable surfaces within a climb of each other are
// one surface) no other polygon can be under it. False when that does not hold; then search.
bool NavigationSystem::Impl::OnPolygon(dtPolyRef ref, Vector3 point, Vector3& nearest) const {
    if (!ref || !query->isValidPolyRef(ref, &filter)) return false;
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (dtStatusFailed(mesh->getTileAndPolyByRef(ref, &tile, &poly)) || poly->getType() != DT_POLYTYPE_GROUND)
        return false;
    const float pt[3] = {point.x, point.y, point.z};
    float verts[DT_VERTS_PER_POLYGON * 3];
    const int count = poly->vertCount;
    for (int i = 0; i < count; ++i) std::copy_n(&tile->verts[poly->verts[i] * 3], 3, &verts[i * 3]);
    if (!dtPointInPolygon(pt, verts, count)) return false;
    for (int i = 0, j = count - 1; i < count; j = i++) {
        float t;
        if (dtDistancePtSegSqr2D(pt, &verts[j * 3], &verts[i * 3], t) < InsideMargin * InsideMargin) return false;
    }
    float closest[3];
    bool over = false;
    if (dtStatusFailed(query->closestPointOnPoly(ref, pt, closest, &over)) || !over) return false;
    // The search's own measure: a point over the polygon is at distance 0 within the climb.
    if (std::abs(pt[1] - closest[1]) - tile->header->walkableClimb > 0) return false;
    nearest = {closest[0], closest[1], closest[2]};
    return true;
}

bool NavigationSystem::Impl::Gather() {
    // Ground first, so that an obstacle standing on the ground takes over the columns it covers.
    uint32_t groundMask = 0;
    for (const std::string& name : settings.GroundLayers)
        if (const int l = runtime.GetLayers().NameToLayer(name); l >= 0) groundMask |= 1u << l;
    geometry.verts.clear();
    geometry.tris.clear();
    geometry.areas.clear();
    obstacles.clear();
    bool anyGround = false;
    runtime.FindObjectsOfType<Collider>(colliders);
    for (const Collider* c : colliders) {
        if (!c->Enabled() || c->IsTrigger() || dynamic_cast<const CharacterController*>(c)) continue;
        if (const Rigidbody* rb = c->AttachedRigidbody(); rb && rb->Enabled() && !rb->IsKinematic()) continue;
        const int layer = c->Host().Layer();
        if (layer >= 0 && layer < 32 && ((groundMask >> layer) & 1u)) {
            AddCollider(geometry, *c, true, shape);
            anyGround = true;
        } else {
            obstacles.push_back(c);
        }
    }
    if (!anyGround) return false;
    groundTriangles = geometry.TriangleCount();
    for (const Collider* c : obstacles) AddCollider(geometry, *c, false, shape);

    // Up-facing ground is walkable; the ground's sides and every obstacle are not.
    walkable.assign(static_cast<size_t>(groundTriangles), RC_NULL_AREA);
    rcContext context(false);
    rcMarkWalkableTriangles(&context, settings.MaxSlope, geometry.verts.data(), geometry.VertexCount(),
                            geometry.tris.data(), groundTriangles, walkable.data());
    std::copy(walkable.begin(), walkable.end(), geometry.areas.begin());
    colliders.clear();  // no pointers kept past this build
    return true;
}

rcConfig NavigationSystem::Impl::TileConfig(int tileX, int tileZ) const {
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
    cfg.tileSize = TileCells;
    // A tile sees a border of its neighbours' ground, so its edges erode as the whole would.
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.height = TileCells + 2 * cfg.borderSize;
    const float tileWorld = TileCells * cfg.cs, border = static_cast<float>(cfg.borderSize) * cfg.cs;
    cfg.bmin[0] = origin[0] + static_cast<float>(tileX) * tileWorld - border;
    cfg.bmin[1] = origin[1];
    cfg.bmin[2] = origin[2] + static_cast<float>(tileZ) * tileWorld - border;
    cfg.bmax[0] = origin[0] + static_cast<float>(tileX + 1) * tileWorld + border;
    cfg.bmax[1] = top;
    cfg.bmax[2] = origin[2] + static_cast<float>(tileZ + 1) * tileWorld + border;
    return cfg;
}

// Whether the tile of `cfg` (with its border) reads triangle `triangle` of the geometry.
bool NavigationSystem::Impl::OverTile(const rcConfig& cfg, int triangle) const {
    const int* tri = &geometry.tris[static_cast<size_t>(triangle) * 3];
    float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
    for (int k = 0; k < 3; ++k) {
        const float* v = &geometry.verts[static_cast<size_t>(tri[k]) * 3];
        lo[0] = std::min(lo[0], v[0]), hi[0] = std::max(hi[0], v[0]);
        lo[1] = std::min(lo[1], v[2]), hi[1] = std::max(hi[1], v[2]);
    }
    return !(hi[0] < cfg.bmin[0] || lo[0] > cfg.bmax[0] || hi[1] < cfg.bmin[2] || lo[1] > cfg.bmax[2]);
}

// The Detour data of one tile, or nothing when no walkable polygon falls into it.
unsigned char* NavigationSystem::Impl::BuildTile(int tileX, int tileZ, int& size, int& polygonCount) const {
    size = 0;
    polygonCount = 0;
    const rcConfig cfg = TileConfig(tileX, tileZ);
    rcContext context(false);
    const ArenaScope scope(arena);  // outlives `parts`
    RecastParts parts;
    parts.solid = rcAllocHeightfield();
    if (!parts.solid || !rcCreateHeightfield(&context, *parts.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return nullptr;
    // Only the triangles over this tile (ground first, then obstacles).
    const auto rasterize = [&](int first, int last) {
        tileTris.clear();
        tileAreas.clear();
        for (int t = first; t < last; ++t) {
            if (!OverTile(cfg, t)) continue;
            const int* tri = &geometry.tris[static_cast<size_t>(t) * 3];
            tileTris.insert(tileTris.end(), tri, tri + 3);
            tileAreas.push_back(geometry.areas[static_cast<size_t>(t)]);
        }
        return tileAreas.empty() ||
               rcRasterizeTriangles(&context, geometry.verts.data(), geometry.VertexCount(), tileTris.data(),
                                    tileAreas.data(), static_cast<int>(tileAreas.size()), *parts.solid, cfg.walkableClimb);
    };
    if (!rasterize(0, groundTriangles) || !rasterize(groundTriangles, geometry.TriangleCount())) return nullptr;
    rcFilterLowHangingWalkableObstacles(&context, cfg.walkableClimb, *parts.solid);
    rcFilterLedgeSpans(&context, cfg.walkableHeight, cfg.walkableClimb, *parts.solid);
    rcFilterWalkableLowHeightSpans(&context, cfg.walkableHeight, *parts.solid);

    parts.compact = rcAllocCompactHeightfield();
    if (!parts.compact ||
        !rcBuildCompactHeightfield(&context, cfg.walkableHeight, cfg.walkableClimb, *parts.solid, *parts.compact))
        return nullptr;
    if (!rcErodeWalkableArea(&context, cfg.walkableRadius, *parts.compact)) return nullptr;
    // Monotone partitioning: far cheaper than watershed regions, and its longer polygons plan
    // as well after string pulling.
    if (!rcBuildRegionsMonotone(&context, *parts.compact, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea))
        return nullptr;
    parts.contours = rcAllocContourSet();
    if (!parts.contours || !rcBuildContours(&context, *parts.compact, cfg.maxSimplificationError, cfg.maxEdgeLen,
                                            *parts.contours))
        return nullptr;
    if (parts.contours->nconts == 0) return nullptr;
    parts.mesh = rcAllocPolyMesh();
    if (!parts.mesh || !rcBuildPolyMesh(&context, *parts.contours, cfg.maxVertsPerPoly, *parts.mesh)) return nullptr;
    if (parts.mesh->npolys == 0) return nullptr;
    parts.detail = rcAllocPolyMeshDetail();
    if (!parts.detail || !rcBuildPolyMeshDetail(&context, *parts.mesh, *parts.compact, cfg.detailSampleDist,
                                                cfg.detailSampleMaxError, *parts.detail))
        return nullptr;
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
    params.tileX = tileX;
    params.tileY = tileZ;
    params.tileLayer = 0;
    std::copy(parts.mesh->bmin, parts.mesh->bmin + 3, params.bmin);
    std::copy(parts.mesh->bmax, parts.mesh->bmax + 3, params.bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    if (!dtCreateNavMeshData(&params, &data, &size)) {
        Debug::LogWarning("navigation: a tile has too many vertices; try a larger cell size");
        return nullptr;
    }
    polygonCount = parts.mesh->npolys;
    return data;
}

bool NavigationSystem::Impl::AddTile(int tileX, int tileZ, std::string* keep) {
    int size = 0, count = 0;
    unsigned char* data = BuildTile(tileX, tileZ, size, count);
    if (!data) return false;
    // Copied before Detour links it to its neighbours (which writes into the data).
    const size_t keptBefore = keep ? keep->size() : 0;
    if (keep) {
        AppendInts(*keep, {tileX, tileZ, count, size});
        keep->append(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
    }
    if (!AddTileData(tileX, tileZ, data, size, count)) {
        if (keep) keep->resize(keptBefore);
        return false;
    }
    return true;
}

// Hands `data` (from dtAlloc) to the mesh, which frees it; freed here when refused.
bool NavigationSystem::Impl::AddTileData(int tileX, int tileZ, unsigned char* data, int size, int polygonCount) {
    if (dtStatusFailed(mesh->addTile(data, size, DT_TILE_FREE_DATA, 0, nullptr))) {
        dtFree(data);
        return false;
    }
    tilePolygons[static_cast<size_t>(tileZ * tilesX + tileX)] = polygonCount;
    return true;
}

std::array<uint64_t, 2> NavigationSystem::Impl::TileKey(int tileX, int tileZ) const {
    const rcConfig cfg = TileConfig(tileX, tileZ);
    Hasher h = tileKeyBase;
    h.Word(static_cast<uint64_t>(static_cast<uint32_t>(tileX)) << 32 | static_cast<uint32_t>(tileZ));
    for (float f : {cfg.bmin[0], cfg.bmin[1], cfg.bmin[2], cfg.bmax[0], cfg.bmax[1], cfg.bmax[2]}) h.Float(f);
    // The triangles the build rasterises, in its order: ground, then obstacles.
    const auto triangles = [&](int first, int last) {
        uint64_t count = 0;
        for (int t = first; t < last; ++t) {
            if (!OverTile(cfg, t)) continue;
            const int* tri = &geometry.tris[static_cast<size_t>(t) * 3];
            for (int k = 0; k < 3; ++k) h.Bytes(&geometry.verts[static_cast<size_t>(tri[k]) * 3], 3 * sizeof(float));
            h.Word(geometry.areas[static_cast<size_t>(t)]);
            ++count;
        }
        h.Word(count);
    };
    triangles(0, groundTriangles);
    triangles(groundTriangles, geometry.TriangleCount());
    return h.Result();
}

// The tile file of `key` into `path`; false when the folder's name is too long for one.
bool NavigationSystem::Impl::TileFile(const std::array<uint64_t, 2>& key, char (&path)[PATH_MAX]) const {
    const int n = std::snprintf(path, sizeof path, "%s/%016llx%016llx%s", cacheDirectory.c_str(),
                                static_cast<unsigned long long>(key[0]), static_cast<unsigned long long>(key[1]),
                                TileExtension);
    return n > 0 && static_cast<size_t>(n) < sizeof path;
}

// The cached tile of `key`: its Detour data (from dtAlloc, now the caller's) and size; null with
// size 0 for a tile kept as having no walkable ground; null with size -1 when the folder has no
// usable file for it (a damaged one is said, then built again and replaced).
unsigned char* NavigationSystem::Impl::ReadTile(const std::array<uint64_t, 2>& key, const char* path, int& size,
                                                int& polygonCount) const {
    size = -1;  // not there or not usable
    polygonCount = 0;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    TileHeader header;
    unsigned char* data = nullptr;
    bool usable = ReadAll(fd, &header, sizeof header) && std::memcmp(header.magic, TileMagic, sizeof TileMagic) == 0 &&
                  header.key[0] == key[0] && header.key[1] == key[1] && header.bytes >= 0 &&
                  header.bytes <= MaxTileBytes && header.polygons >= 0 && (header.bytes > 0) == (header.polygons > 0);
    if (usable && header.bytes > 0) {
        data = static_cast<unsigned char*>(dtAlloc(static_cast<size_t>(header.bytes), DT_ALLOC_PERM));
        usable = data && ReadAll(fd, data, static_cast<size_t>(header.bytes));
    }
    char extra;
    usable = usable && ::read(fd, &extra, 1) == 0 &&
             TileCheck(header, data) == std::array<uint64_t, 2>{header.check[0], header.check[1]};
    ::close(fd);
    if (!usable) {
        dtFree(data);
        Debug::LogWarning(fmt::format("navigation: the cached tile '{}' is not usable; building it again", path));
        return nullptr;
    }
    size = header.bytes;
    polygonCount = header.polygons;
    return data;
}

// Written aside and renamed into place, like the meshes: a reader sees a whole file or none.
void NavigationSystem::Impl::WriteTile(const std::array<uint64_t, 2>& key, const char* path, const unsigned char* data,
                                       int size, int polygonCount) const {
    TileHeader header{};
    std::memcpy(header.magic, TileMagic, sizeof TileMagic);
    header.key[0] = key[0];
    header.key[1] = key[1];
    header.polygons = data ? polygonCount : 0;
    header.bytes = data ? size : 0;
    const auto sum = TileCheck(header, data);
    header.check[0] = sum[0];
    header.check[1] = sum[1];
    static std::atomic<unsigned> counter{0};
    char aside[PATH_MAX];
    const int n = std::snprintf(aside, sizeof aside, "%s/.%016llx%016llx%s.tmp-%d-%u", cacheDirectory.c_str(),
                                static_cast<unsigned long long>(key[0]), static_cast<unsigned long long>(key[1]),
                                TileExtension, static_cast<int>(::getpid()), counter.fetch_add(1));
    if (n <= 0 || static_cast<size_t>(n) >= sizeof aside) return;
    int fd = ::open(aside, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 && errno == ENOENT) {
        std::error_code ec;
        std::filesystem::create_directories(cacheDirectory, ec);
        fd = ::open(aside, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    }
    if (fd < 0) return;
    const bool written = WriteAll(fd, &header, sizeof header) && WriteAll(fd, data, static_cast<size_t>(header.bytes));
    if (::close(fd) != 0 || !written || ::rename(aside, path) != 0) {
        ::unlink(aside);
        return;
    }
    PruneTiles(cacheDirectory.c_str());
}

// Replaces the tile at (tileX, tileZ) (removed from the mesh already) with one built from the
// geometry gathered now, or read from the cache folder when built from the same before.
bool NavigationSystem::Impl::RebuildTile(int tileX, int tileZ) {
    char path[PATH_MAX];
    if (!tileKeysReady || cacheDirectory.empty()) return AddTile(tileX, tileZ, nullptr);
    const std::array<uint64_t, 2> key = TileKey(tileX, tileZ);
    if (!TileFile(key, path)) return AddTile(tileX, tileZ, nullptr);
    int size = 0, count = 0;
    unsigned char* data = ReadTile(key, path, size, count);
    if (size >= 0) {
        ++tilesFromCache;
        return data && AddTileData(tileX, tileZ, data, size, count);
    }
    data = BuildTile(tileX, tileZ, size, count);
    // Written before Detour links it to its neighbours (which writes into the data).
    WriteTile(key, path, data, size, count);
    return data && AddTileData(tileX, tileZ, data, size, count);
}

bool NavigationSystem::Impl::InitMesh() {
    dtFreeNavMesh(mesh);
    mesh = dtAllocNavMesh();
    tilePolygons.assign(static_cast<size_t>(tilesX * tilesZ), 0);
    return mesh && !dtStatusFailed(mesh->init(&meshParams));
}

std::array<uint64_t, 2> NavigationSystem::Impl::CacheKey() const {
    Hasher h;
    h.Word(CacheFormat);
    h.Word(DT_NAVMESH_VERSION);
    HashProgram(h);
    for (float f : {settings.AgentRadius, settings.AgentHeight, settings.MaxClimb, settings.MaxSlope, settings.CellSize,
                    settings.CellHeight})
        h.Float(f);
    const rcConfig c = TileConfig(0, 0);
    for (int i : {c.width, c.height, c.tileSize, c.borderSize, c.walkableHeight, c.walkableClimb, c.walkableRadius,
                  c.maxEdgeLen, c.minRegionArea, c.mergeRegionArea, c.maxVertsPerPoly})
        h.Word(static_cast<uint64_t>(static_cast<int64_t>(i)));
    for (float f : {c.cs, c.ch, c.walkableSlopeAngle, c.maxSimplificationError, c.detailSampleDist, c.detailSampleMaxError,
                    c.bmin[0], c.bmin[1], c.bmin[2], c.bmax[0], c.bmax[1], c.bmax[2]})
        h.Float(f);
    h.Bytes(&meshParams, sizeof meshParams);
    h.Word(static_cast<uint64_t>(tilesX) << 32 | static_cast<uint32_t>(tilesZ));
    h.Word(static_cast<uint64_t>(groundTriangles));
    h.Bytes(geometry.verts.data(), geometry.verts.size() * sizeof(float));
    h.Bytes(geometry.tris.data(), geometry.tris.size() * sizeof(int));
    h.Bytes(geometry.areas.data(), geometry.areas.size());
    return h.Result();
}

std::filesystem::path NavigationSystem::Impl::CacheFile(const std::array<uint64_t, 2>& key) const {
    char name[40];
    std::snprintf(name, sizeof name, "%016llx%016llx", static_cast<unsigned long long>(key[0]),
                  static_cast<unsigned long long>(key[1]));
    std::string fileName(name);
    fileName += CacheExtension;
    return cacheDirectory / fileName;
}

// Adds the cached tiles to the (freshly initialised) mesh. False when there is no usable file;
// the mesh is then initialised again, empty.
bool NavigationSystem::Impl::LoadCached(const std::array<uint64_t, 2>& key) {
    const auto file = CacheFile(key);
    std::error_code ec;
    const uintmax_t fileSize = std::filesystem::file_size(file, ec);
    if (ec) return false;  // not built yet
    const auto damaged = [&](const char* why) {
        std::string message = "navigation: the cached mesh '";
        message += file.string();
        message += "' is not usable (";
        message += why;
        message += "); building it again";
        Debug::LogWarning(message);
        InitMesh();
        return false;
    };
    if (fileSize < sizeof(CacheHeader) || fileSize > MaxCacheFileBytes) return damaged("wrong size");
    std::string bytes(static_cast<size_t>(fileSize), '\0');
    std::ifstream in(file, std::ios::binary);
    if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return damaged("cannot be read");
    CacheHeader header;
    std::memcpy(&header, bytes.data(), sizeof header);
    if (std::memcmp(header.magic, CacheMagic, sizeof CacheMagic) != 0) return damaged("not a mesh file");
    if (header.key[0] != key[0] || header.key[1] != key[1]) return damaged("another arena's key");
    Hasher check;
    check.Bytes(bytes.data() + sizeof header, bytes.size() - sizeof header);
    if (check.Result() != std::array<uint64_t, 2>{header.check[0], header.check[1]}) return damaged("damaged contents");
    size_t at = sizeof header;
    for (uint32_t t = 0; t < header.tiles; ++t) {
        int32_t fields[4];
        if (bytes.size() - at < sizeof fields) return damaged("cut short");
        std::memcpy(fields, bytes.data() + at, sizeof fields);
        at += sizeof fields;
        const auto [x, z, count, size] = fields;
        if (x < 0 || x >= tilesX || z < 0 || z >= tilesZ || count <= 0 || size <= 0 ||
            static_cast<size_t>(size) > bytes.size() - at)
            return damaged("a tile out of place");
        auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<size_t>(size), DT_ALLOC_PERM));
        if (!data) return damaged("out of memory");
        std::memcpy(data, bytes.data() + at, static_cast<size_t>(size));
        at += static_cast<size_t>(size);
        if (dtStatusFailed(mesh->addTile(data, size, DT_TILE_FREE_DATA, 0, nullptr))) {
            dtFree(data);
            return damaged("a tile Detour refuses");
        }
        tilePolygons[static_cast<size_t>(z * tilesX + x)] = count;
    }
    if (at != bytes.size()) return damaged("trailing bytes");
    return true;
}

// Written aside and renamed into place, so a reader sees a whole file or none; no flush to
// disk: a file cut short by a crash fails its check and is built again.
void NavigationSystem::Impl::SaveCached(const std::array<uint64_t, 2>& key, const std::string& tiles,
                                        uint32_t tileCount) const {
    std::error_code ec;
    std::filesystem::create_directories(cacheDirectory, ec);
    const auto file = CacheFile(key);
    CacheHeader header{};
    std::memcpy(header.magic, CacheMagic, sizeof CacheMagic);
    header.key[0] = key[0];
    header.key[1] = key[1];
    Hasher check;
    check.Bytes(tiles.data(), tiles.size());
    const auto sum = check.Result();
    header.check[0] = sum[0];
    header.check[1] = sum[1];
    header.tiles = tileCount;
    static std::atomic<unsigned> counter{0};
    const auto aside =
        cacheDirectory / fmt::format(".{}.tmp-{}-{}", file.filename().string(), ::getpid(), counter.fetch_add(1));
    {
        std::ofstream out(aside, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(&header), sizeof header);
        out.write(tiles.data(), static_cast<std::streamsize>(tiles.size()));
        out.close();
        if (!out) {
            std::filesystem::remove(aside, ec);
            Debug::Log("navigation: the mesh could not be cached in '" + cacheDirectory.string() + "'");
            return;
        }
    }
    std::filesystem::rename(aside, file, ec);
    if (ec) {
        std::filesystem::remove(aside, ec);
        return;
    }
    // Keep the folder small: the oldest meshes beyond the limit go.
    std::vector<std::pair<std::filesystem::file_time_type, std::filesystem::path>> kept;
    for (const auto& entry : std::filesystem::directory_iterator(cacheDirectory, ec))
        if (entry.path().extension() == CacheExtension) kept.emplace_back(entry.last_write_time(ec), entry.path());
    if (kept.size() <= MaxCachedMeshes) return;
    std::sort(kept.begin(), kept.end());
    for (size_t i = 0; i + MaxCachedMeshes < kept.size(); ++i) std::filesystem::remove(kept[i].second, ec);
}

bool NavigationSystem::Impl::Build(bool useCache) {
    Clear();
    ++version;
    build = NextBuild();
    fromCache = false;
    const auto started = std::chrono::steady_clock::now();
    const Stopwatch stopwatch{*this, started};
    if (!Gather()) return false;

    float bmin[3], bmax[3];
    rcCalcBounds(geometry.verts.data(), geometry.VertexCount(), bmin, bmax);
    std::copy(bmin, bmin + 3, origin);
    top = bmax[1] + settings.AgentHeight;
    const float tileWorld = TileCells * settings.CellSize;
    tilesX = std::max(1, static_cast<int>(std::ceil((bmax[0] - bmin[0]) / tileWorld)));
    tilesZ = std::max(1, static_cast<int>(std::ceil((bmax[2] - bmin[2]) / tileWorld)));
    // Detour's polygon references share 22 bits between the tile and the polygon in it.
    const int tileBits = std::min(static_cast<int>(std::ceil(std::log2(static_cast<double>(tilesX) * tilesZ))), 14);
    if (tilesX * tilesZ > (1 << tileBits)) {
        Debug::LogWarning("navigation: the scene is too large for its cell size");
        return false;
    }
    meshParams = {};
    std::copy(bmin, bmin + 3, meshParams.orig);
    meshParams.tileWidth = meshParams.tileHeight = tileWorld;
    meshParams.maxTiles = 1 << tileBits;
    meshParams.maxPolys = 1 << (22 - tileBits);
    if (!InitMesh()) {
        Clear();
        return false;
    }
    tileKeysReady = !cacheDirectory.empty();
    if (tileKeysReady) {
        Hasher h;
        h.Bytes(TileMagic, sizeof TileMagic);
        h.Word(CacheFormat);
        h.Word(DT_NAVMESH_VERSION);
        HashProgram(h);
        for (float f : {settings.AgentRadius, settings.AgentHeight, settings.MaxClimb, settings.MaxSlope,
                        settings.CellSize, settings.CellHeight, top})
            h.Float(f);
        h.Bytes(&meshParams, sizeof meshParams);
        tileKeyBase = h;
    }
    const bool caching = useCache && !cacheDirectory.empty();
    const std::array<uint64_t, 2> key = caching ? CacheKey() : std::array<uint64_t, 2>{};
    if (caching && LoadCached(key)) {
        fromCache = true;
    } else {
        // Tiles are added in the same order either way, so polygon references match.
        std::string kept;
        uint32_t keptTiles = 0;
        for (int z = 0; z < tilesZ; ++z)
            for (int x = 0; x < tilesX; ++x)
                if (AddTile(x, z, caching ? &kept : nullptr)) ++keptTiles;
        if (caching) SaveCached(key, kept, keptTiles);
    }
    polygons = 0;
    for (int n : tilePolygons) polygons += static_cast<size_t>(n);
    if (polygons == 0) {
        Clear();
        return false;
    }
    query = dtAllocNavMeshQuery();
    if (!query || dtStatusFailed(query->init(mesh, MaxSearchNodes))) {
        Clear();
        return false;
    }
    PrepareSearch();
    return true;
}

bool NavigationSystem::Impl::RebuildArea(Vector3 min, Vector3 max) {
    if (!mesh || !query) return Build();
    ++version;
    build = NextBuild();
    const Stopwatch stopwatch{*this, std::chrono::steady_clock::now()};
    if (!Gather()) {
        Clear();
        return false;
    }
    // Every tile whose border reaches into the area sees the change.
    const float tileWorld = TileCells * settings.CellSize;
    const float reach = (std::ceil(settings.AgentRadius / settings.CellSize) + 3) * settings.CellSize;
    const auto tileOf = [&](float value, float from, int count) {
        return std::clamp(static_cast<int>(std::floor((value - from) / tileWorld)), 0, count - 1);
    };
    const int x0 = tileOf(min.x - reach, origin[0], tilesX), x1 = tileOf(max.x + reach, origin[0], tilesX);
    const int z0 = tileOf(min.z - reach, origin[2], tilesZ), z1 = tileOf(max.z + reach, origin[2], tilesZ);
    for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x) {
            mesh->removeTile(mesh->getTileRefAt(x, z, 0), nullptr, nullptr);
            tilePolygons[static_cast<size_t>(z * tilesX + x)] = 0;
            RebuildTile(x, z);
        }
    PrepareSearch();
    polygons = 0;
    for (int n : tilePolygons) polygons += static_cast<size_t>(n);
    return polygons > 0;
}

NavigationSystem::NavigationSystem(Runtime& runtime) : NavigationSystem(runtime, [&] {
    const auto file = runtime.DataDir() / "ProjectSettings" / "Navigation.json";
    return std::filesystem::exists(file) ? NavigationSettings::Load(file) : NavigationSettings{};
}()) {}

NavigationSystem::NavigationSystem(Runtime& runtime, NavigationSettings settings)
    : impl(std::make_unique<Impl>(runtime, std::move(settings))) {
    rcAllocSetCustom(&RecastAllocate, &RecastFree);
}

NavigationSystem::~NavigationSystem() = default;

void NavigationSystem::SceneLoaded(Scene&) {
    impl->fullRebuildRequested = false;
    impl->requestedAreas.clear();
    impl->Build(true);
}

void NavigationSystem::SetCacheDirectory(std::filesystem::path directory) { impl->cacheDirectory = std::move(directory); }

const std::filesystem::path& NavigationSystem::CacheDirectory() const { return impl->cacheDirectory; }

bool NavigationSystem::LastBuildFromCache() const { return impl->fromCache; }

size_t NavigationSystem::TilesRebuiltFromCache() const { return impl->tilesFromCache; }

bool NavigationSystem::Rebuild() {
    impl->fullRebuildRequested = false;
    impl->requestedAreas.clear();
    return impl->Build();
}

void NavigationSystem::RequestRebuild() { impl->fullRebuildRequested = true; }

void NavigationSystem::RequestRebuild(const Bounds& area) { impl->requestedAreas.emplace_back(area.Min(), area.Max()); }

void NavigationSystem::EndFrame() {
    if (impl->fullRebuildRequested) {
        Rebuild();
        return;
    }
    if (impl->requestedAreas.empty()) return;
    Vector3 min = impl->requestedAreas.front().first, max = impl->requestedAreas.front().second;
    for (const auto& [lo, hi] : impl->requestedAreas) {
        min = {std::min(min.x, lo.x), std::min(min.y, lo.y), std::min(min.z, lo.z)};
        max = {std::max(max.x, hi.x), std::max(max.y, hi.y), std::max(max.z, hi.z)};
    }
    impl->requestedAreas.clear();
    impl->RebuildArea(min, max);
}

bool NavigationSystem::HasMesh() const { return impl->query != nullptr; }

void NavigationSystem::SetDetourSearch(bool on) { impl->detourSearch = on; }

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

// Horizontally as far as the snap distance, vertically a body's height: a point given at a
// character's feet or at its middle finds the ground it stands on.
std::array<float, 3> NavigationSystem::Impl::SnapExtents() const {
    const float across = std::max(settings.SnapDistance, settings.CellSize);
    return {across, settings.AgentHeight, across};
}

bool NavigationSystem::Impl::Snapped(Vector3 point, Vector3 onMesh) const {
    return std::hypot(point.x - onMesh.x, point.z - onMesh.z) <= settings.SnapDistance + 1e-3f;
}

// The destination's polygon and point on the mesh (0 when it has none), known from the hint while
// the destination and the mesh stay as they were, and found without a search while it stays on
// the polygon it was on.
dtPolyRef NavigationSystem::Impl::End(Vector3 to, NavMeshPath::MeshHint& hint) const {
    if (hint.build == build && std::memcmp(&hint.target, &to, sizeof to) == 0) return static_cast<dtPolyRef>(hint.endPolygon);
    const std::array<float, 3> extents = SnapExtents();
    // A chased destination that moved mostly still stands on the polygon it stood on.
    dtPolyRef endRef = static_cast<dtPolyRef>(hint.endPolygon);
    Vector3 end;
    if (!OnPolygon(endRef, to, end) && (!Nearest(to, extents.data(), endRef, end) || !Snapped(to, end))) endRef = 0;
    hint.build = build;
    hint.target = to;
    hint.endPolygon = endRef;
    hint.end = end;
    return endRef;
}

// The corners from `start` (the mesh's point under `from`) to `end` along `count` polygons of
// `route`, at most `maxCorners` of them, into `path` with `from` as its first corner. Detour draws
// the corners in order and stops when it has as many as asked for, so the first ones of a cut
// path are those of the whole. False, with `path` as it was, when Detour draws none.
bool NavigationSystem::Impl::Pull(Vector3 from, Vector3 start, Vector3 end, const dtPolyRef* route, int count,
                                  int maxCorners, NavMeshPath& path) const {
    int corners = 0;
    const float a[3] = {start.x, start.y, start.z}, b[3] = {end.x, end.y, end.z};
    maxCorners = std::clamp(maxCorners, 2, MaxCorners);
    const dtStatus drawn =
        searchReady && !detourSearch
            ? search.StraightPath(a, b, route, count, straight.data(), straightFlags.data(), &corners, maxCorners)
            : query->findStraightPath(a, b, route, count, straight.data(), straightFlags.data(), nullptr, &corners,
                                      maxCorners);
    if (dtStatusFailed(drawn) || corners == 0)
        return false;
    path.corners.clear();
    path.corners.push_back(from);
    for (int i = 1; i < corners; ++i)
        path.corners.push_back({straight[static_cast<size_t>(i * 3)], straight[static_cast<size_t>(i * 3 + 1)],
                                straight[static_cast<size_t>(i * 3 + 2)]});
    if (corners == 1) path.corners.push_back(end);
    path.status = NavMeshPathStatus::PathComplete;
    path.cut = !(straightFlags[static_cast<size_t>(corners - 1)] & DT_STRAIGHTPATH_END);
    return true;
}

bool NavigationSystem::CalculatePath(Vector3 from, Vector3 to, NavMeshPath& path) const {
    return CalculatePath(from, to, path, MaxCorners);
}

bool NavigationSystem::CalculatePath(Vector3 from, Vector3 to, NavMeshPath& path, int maxCorners) const {
    path.Clear();
    NavMeshPath::MeshHint& hint = path.hint;
    if (!impl->query) return false;
    const std::array<float, 3> extents = impl->SnapExtents();
    dtPolyRef startRef = static_cast<dtPolyRef>(hint.startPolygon);
    Vector3 start;
    // A walker replanning mostly still stands on the polygon it started from last time, or has
    // stepped onto the next one of its way.
    if (!impl->OnPolygon(startRef, from, start) &&
        !impl->OnPolygon(startRef = static_cast<dtPolyRef>(hint.nextPolygon), from, start)) {
        if (!impl->Nearest(from, extents.data(), startRef, start) || !impl->Snapped(from, start)) {
            hint.startPolygon = hint.nextPolygon = 0;
            return false;
        }
    }
    hint.startPolygon = startRef;
    hint.nextPolygon = 0;
    const dtPolyRef endRef = impl->End(to, hint);
    if (!endRef) return false;
    const Vector3 end = hint.end;
    int count = 0;
    const float a[3] = {start.x, start.y, start.z}, b[3] = {end.x, end.y, end.z};
    const dtStatus found = impl->FindPath(startRef, endRef, a, b, count);
    if (count >= 2) hint.nextPolygon = impl->polys[1];
    // A partial result stops short of the destination: not a path to it.
    if (dtStatusFailed(found) || (found & DT_PARTIAL_RESULT) || count == 0 || impl->polys[static_cast<size_t>(count - 1)] != endRef)
        return false;
    if (!impl->Pull(from, start, end, impl->polys.data(), count, maxCorners, path)) return false;
    if (path.cut) {
        // What CompletePath draws the rest from. Room for the longest, once: a path planned
        // again and again allocates nothing.
        if (hint.corridor.capacity() < MaxPathPolys) hint.corridor.reserve(MaxPathPolys);
        hint.corridor.assign(impl->polys.begin(), impl->polys.begin() + count);
        hint.start = start;
    }
    return true;
}

bool NavigationSystem::CompletePath(NavMeshPath& path) const {
    if (!path.cut) return true;
    const NavMeshPath::MeshHint& hint = path.hint;
    if (!impl->query || !path.IsValid() || path.corners.empty() || hint.corridor.empty() || hint.build != impl->build)
        return false;
    const int count = static_cast<int>(hint.corridor.size());
    std::copy(hint.corridor.begin(), hint.corridor.end(), impl->polys.begin());
    return impl->Pull(path.corners.front(), hint.start, hint.end, impl->polys.data(), count, MaxCorners, path);
}

NavMeshPath NavigationSystem::FindPath(Vector3 from, Vector3 to) const {
    NavMeshPath path;
    CalculatePath(from, to, path);
    return path;
}

}  // namespace Engine
