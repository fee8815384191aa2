#pragma once
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/RuntimeSystem.h"
#include "engine/math/Vector3.h"
#include "engine/physics/QueryTriggerInteraction.h"
#include "engine/physics/RaycastHit.h"

namespace Engine {

class Collider;
class Runtime;
namespace PhysicsDetail {
class WorldImpl;
}

// The 3D physics of a runtime, on Bullet. Add it once:
//     runtime.AddSystem<PhysicsWorld>(runtime);
// Colliders find it with GetRuntime().GetSystem<PhysicsWorld>(); colliders that existed before it
// are taken in too.
//
// Each fixed step (after the FixedUpdate handlers): colliders enabled since the last step join,
// static and kinematic colliders whose objects moved follow them, Bullet advances by the fixed
// step, dynamic bodies write their pose back to their objects, and then the trigger enter/leave
// and collision-enter callbacks gathered during the step are delivered to the components of the
// objects involved. Nothing touches the world from inside Bullet.
//
// Layers: which layers meet comes from "collisionMatrix" in ProjectSettings/Layers.json (see that
// file); every pair of layers meets unless it says otherwise.
//
// Trigger pairs are reported once on entry and once on leaving, also when one of the two is
// disabled or its object deactivated inside (the leave comes with the next delivery) or
// destroyed inside (the leave is delivered as it is torn down, while it can still be named).
// Contacts need at least one moving party: a dynamic or kinematic body or a character mover;
// collision-enter needs a dynamic body.
class PhysicsWorld final : public RuntimeSystem {
public:
    static constexpr uint32_t AllLayers = 0xFFFFFFFFu;
    static constexpr float Infinity = std::numeric_limits<float>::infinity();

    // Reads the collision matrix from <data>/ProjectSettings/Layers.json when there is one;
    // throws DataError when it is bad.
    explicit PhysicsWorld(Runtime& runtime);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void FixedStep(float fixedDeltaTime) override;

    // World units per second squared; (0, -9.81, 0) by default.
    Vector3 Gravity() const;
    void SetGravity(Vector3 value);
    // Whether queries with QueryTriggerInteraction::UseGlobal report triggers (default true).
    bool QueriesHitTriggers() const { return queriesHitTriggers; }
    void SetQueriesHitTriggers(bool value) { queriesHitTriggers = value; }

    // ---- Queries ----
    // The closest collider on `layerMask` that the ray from `origin` along `direction` meets within
    // `maxDistance`. A zero direction or a non-positive distance finds nothing.
    std::optional<RaycastHit> Raycast(Vector3 origin, Vector3 direction, float maxDistance = Infinity,
                                      uint32_t layerMask = AllLayers,
                                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // The colliders on `layerMask` that overlap the sphere, appended to `results` (not cleared);
    // returns how many were appended.
    size_t OverlapSphere(Vector3 center, float radius, std::vector<Collider*>& results,
                         uint32_t layerMask = AllLayers,
                         QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // ---- Pairs of colliders ----
    // Two colliders that ignore each other pass through each other, never touch as triggers and
    // never stop each other's character mover. The setting lasts until undone (also across
    // disabling) or until one of the two is destroyed.
    void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);
    bool GetIgnoreCollision(const Collider& a, const Collider& b) const;

    // ---- Layer matrix ----
    void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    bool GetIgnoreLayerCollision(int layerA, int layerB) const;
    // Replaces the matrix with the "collisionMatrix" of a layer file (all layers meet when it has
    // none). Throws DataError naming the file and the entry.
    void LoadCollisionMatrix(const std::filesystem::path& layerFile);

    // Brings the world up to date with enabled colliders and moved objects now. Steps and queries
    // do it on their own (queries once per frame).
    void SyncTransforms();

    // Colliders the world simulates now.
    size_t BodyCount() const;

    // Character movers walking level over flat ground among upright walls, posts and other
    // characters take a shortcut that meets them in the ground plane instead of sweeping the
    // capsule through the world; anything else (steps, slopes, low or round obstacles, a push
    // up or down, an overlap to get out of) takes the sweeps. On by default; off, every move
    // sweeps, which is how the two are compared.
    void SetFlatGroundMover(bool on);
    bool FlatGroundMover() const;
    // How many moves took the shortcut since the world began.
    uint64_t FlatGroundMoves() const;

    // Ray casts and the world's own sweeps of fast bodies find the static colliders through
    // trees of their own and report exactly what Bullet's walk of its broadphase reports. On by
    // default; off, they take Bullet's walk, which is how the two are compared.
    void SetStaticCastTrees(bool on);
    bool StaticCastTrees() const;

    // The step's box refresh visits only the bodies Bullet may find awake (not the sleeping
    // static colliders) and finds a dynamic body's pairs among the resting boxes through a grid
    // of the static ones, leaving Bullet's state exactly as its own refresh does. On by default;
    // off, Bullet looks at every object and walks its tree, which is how the two are compared.
    void SetAwakeBoxRefresh(bool on);

    PhysicsDetail::WorldImpl& Impl() { return *impl; }

private:
    std::unique_ptr<PhysicsDetail::WorldImpl> impl;
    bool queriesHitTriggers = true;
};

}  // namespace Engine
