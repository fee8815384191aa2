#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/navigation/NavMeshPath.h"

namespace Engine {

// Plans paths for its object on the NavigationSystem's mesh. It never moves its object: the owner
// walks the path itself (a bot steers toward the second corner). The plan follows the object:
// the first corner is always where the object is now; once the object has moved more than
// ReplanDistance from where the plan was made, or comes within CornerReach of the next corner,
// or the mesh was rebuilt, reading the path plans again.
//
// Data-file fields: "StoppingDistance".
class NavMeshAgent : public Component {
public:
    static constexpr float ReplanDistance = 0.3f;
    static constexpr float CornerReach = 0.5f;
    // World units: a destination named within this distance of the one the path was planned
    // for keeps that path and that destination (a chased character moves a little every frame;
    // the way there hardly changes). A walker that moves, or a rebuilt mesh, still plans again.
    static constexpr float KeepGoalDistance = 1.0f;

    Vector3 Destination() const { return destination; }
    // Plans a path from the object's position; true when there is one. Within KeepGoalDistance
    // of the destination of a path it has (on the mesh as it is), it keeps that path instead.
    bool SetDestination(Vector3 target);
    // How close to the destination its walker means to stop; the agent only keeps it.
    float StoppingDistance() const { return stoppingDistance; }
    void SetStoppingDistance(float value) { stoppingDistance = value < 0 ? 0 : value; }

    bool HasPath() const;
    // Planning is synchronous: never pending.
    bool PathPending() const { return false; }
    NavMeshPathStatus PathStatus() const;
    // The path's corners: the first is the object's position, the last the destination's point
    // on the mesh. Empty without a path.
    const std::vector<Vector3>& Corners() const;
    // The corner the walker heads for next (the second of Corners()); the object's position
    // without a path. Cheaper than Corners(): the rest of the way need not be drawn.
    Vector3 SteeringTarget() const;
    // Along the path from the object's position; 0 without a path (so a walker that waits for
    // "arrived" picks a new destination instead of waiting for ever).
    float RemainingDistance() const;
    void ResetPath();
    // Plans from the object's position to `target` without touching the agent's own path.
    bool CalculatePath(Vector3 target, NavMeshPath& result) const;

    void VisitFields(FieldVisitor& v) override;
    void Awake() override;

private:
    // A plan draws only the corners the walker steers by and the replanning rule reads (the
    // first two); Corners() and RemainingDistance() draw the rest when asked.
    static constexpr int SteeringCorners = 2;
    void Plan() const;
    void Complete() const;
    void Refresh() const;

    Vector3 destination;
    float stoppingDistance = 0;
    bool hasDestination = false;
    // The plan is redone when read after the object moved.
    mutable NavMeshPath path;
    mutable Vector3 plannedFrom;
    mutable uint32_t plannedVersion = 0;
};

}  // namespace Engine
