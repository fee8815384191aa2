#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "engine/core/RuntimeSystem.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Bounds.h"
#include "engine/navigation/NavMeshPath.h"
#include "engine/navigation/NavigationSettings.h"

namespace Engine {

class Runtime;

// Path finding on a navigation mesh, on Recast/Detour. Add it once:
//     runtime.AddSystem<NavigationSystem>(runtime);
// When a scene has loaded (and whenever Rebuild() is called) it builds the mesh from the static
// geometry then in play: every active, enabled, non-trigger collider that is not a character
// mover and has no dynamic (non-kinematic) Rigidbody. Colliders on the ground layers of the
// settings are walkable ground (their up-facing surfaces, as steep as MaxSlope); every other
// one is an obstacle that blocks the ground under and around it. The walkable area keeps
// AgentRadius away from obstacles and from the ground's edges.
//
// The mesh is made of square tiles (64 cells a side), so a change in one place rebuilds only
// the tiles around it (RequestRebuild with an area).
//
// A path's end points are taken to the nearest point of the mesh within SnapDistance; a point
// further off, or one the start cannot reach, has no path.
//
// With a cache folder, the mesh built when a scene loads is kept there under a key of
// everything it is made from (the static geometry, the settings, the build parameters and this
// program's own file), and the next load of the same arena takes it from there: a changed
// arena, setting or program has another key and is built afresh, never served a stale mesh.
// So are the tiles rebuilt during play (a prop broken), each under a key of the triangles it
// is built from: the next break of that prop, in this match or another, reads them back.
class NavigationSystem final : public RuntimeSystem {
public:
    // Settings from <data>/ProjectSettings/Navigation.json when there is one (DataError if bad).
    explicit NavigationSystem(Runtime& runtime);
    NavigationSystem(Runtime& runtime, NavigationSettings settings);
    ~NavigationSystem() override;
    NavigationSystem(const NavigationSystem&) = delete;
    NavigationSystem& operator=(const NavigationSystem&) = delete;

    void SceneLoaded(Scene& scene) override;

    // Where meshes built at scene load are kept (created when first written); empty (the
    // default) keeps none. A damaged or unreadable file there is ignored and rebuilt.
    void SetCacheDirectory(std::filesystem::path directory);
    const std::filesystem::path& CacheDirectory() const;
    // Whether the last build was read from the cache folder rather than built.
    bool LastBuildFromCache() const;
    // Tiles rebuilt during play (RequestRebuild with an area) that were read from the cache
    // folder, where each is kept under a key of the geometry it was built from, rather than built.
    size_t TilesRebuiltFromCache() const;

    // Builds the mesh from the colliders in play now; false when there is no walkable ground
    // (then every path query fails).
    bool Rebuild();
    // Asks for a rebuild at the end of this frame, after deferred destruction, so an obstacle
    // destroyed this frame no longer blocks; many requests in one frame build once.
    void RequestRebuild();
    // The same for a change within `area` (world space): only the tiles it touches are rebuilt.
    void RequestRebuild(const Bounds& area);
    void EndFrame() override;
    bool HasMesh() const;
    // Plans with Detour's own polygon search and corner drawing (findPath, findStraightPath)
    // instead of the system's tables of the mesh (the same steps, the same paths to the bit; for
    // comparing the two). Off by default.
    void SetDetourSearch(bool on);
    const NavigationSettings& Settings() const;
    // Changes with every build, so agents know their plans are stale.
    uint32_t MeshVersion() const;
    size_t PolygonCount() const;
    // Wall-clock duration of the last build.
    double LastBuildMilliseconds() const;

    // The point of the mesh nearest to `point` within `maxDistance` (in every direction).
    std::optional<Vector3> SamplePosition(Vector3 point, float maxDistance) const;
    // Plans from `from` to `to` into `path` (its storage is reused). The first corner is `from`
    // itself, the last the destination's point on the mesh. False, with an empty invalid path,
    // when there is no path.
    bool CalculatePath(Vector3 from, Vector3 to, NavMeshPath& path) const;
    // The same, drawing only the first `maxCorners` corners (at least 2) of the way: a path with
    // more is cut short (NavMeshPath::cut) until CompletePath draws the rest.
    bool CalculatePath(Vector3 from, Vector3 to, NavMeshPath& path, int maxCorners) const;
    // Draws the rest of a cut path planned here, on the mesh as it was planned on, from where it
    // was planned (the first corner stays as it is): the corners a whole plan would have drawn.
    // True for a path that was not cut; false when the mesh was rebuilt since.
    bool CompletePath(NavMeshPath& path) const;
    NavMeshPath FindPath(Vector3 from, Vector3 to) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace Engine
