/*
 * Holds a destination and a path to it that is brought up to date when somebody reads it.
 * SetDestination plans at once; the readers call Refresh first, which keeps, shifts or replaces
 * the plan, and those that need the whole way then call Complete. The path and its planning record
 * are mutable, so these const readers can change them, and a reference from Corners() shows later
 * updates.
 */
#include "engine/navigation/NavMeshAgent.h"

#include "engine/core/Runtime.h"
#include "engine/navigation/NavigationSystem.h"

namespace Engine {

namespace {
// Gives null for templates and for hosts without a runtime, testing both before asking for the
// system. Callers treat null as having no path.
NavigationSystem* SystemOf(const Component& c) {
    if (c.Host().IsTemplate() || !c.Host().GetRuntime()) return nullptr;
    return c.GetRuntime().GetSystem<NavigationSystem>();
}
}  // namespace

void NavMeshAgent::Awake() { path.corners.reserve(32); }

void NavMeshAgent::VisitFields(FieldVisitor& v) { v("StoppingDistance", stoppingDistance); }

bool NavMeshAgent::SetDestination(Vector3 target) {
    // The stored destination stays put when the path is kept, so small shifts cannot add up
    // unnoticed: two moves of 0.6 in one direction end 1.2 away, and the second one plans again.
    if (hasDestination && path.IsValid() && Vector3::Distance(target, destination) < KeepGoalDistance)
        if (const NavigationSystem* system = SystemOf(*this); system && system->MeshVersion() == plannedVersion) return true;
    destination = target;
    hasDestination = true;
    Plan();
    return path.IsValid();
}

void NavMeshAgent::Plan() const {
    // Position and mesh version are recorded even if planning fails. Refresh then does not repeat
    // the failed search on each read until the object moves or the mesh changes.
    plannedFrom = Host().Position();
    NavigationSystem* system = SystemOf(*this);
    plannedVersion = system ? system->MeshVersion() : 0;
    if (!system || !system->CalculatePath(plannedFrom, destination, path, SteeringCorners)) path.Clear();
}

void NavMeshAgent::Complete() const {
    if (!path.cut) return;
    // Every read refreshes the plan first, so its polygons are those of the mesh as it is.
    const NavigationSystem* system = SystemOf(*this);
    // A path that cannot be drawn to its end is dropped rather than handed out short.
    if (!system || !system->CompletePath(path)) path.Clear();
}

void NavMeshAgent::Refresh() const {
    if (!hasDestination) return;
    NavigationSystem* system = SystemOf(*this);
    const uint32_t version = system ? system->MeshVersion() : 0;
    const Vector3 here = Host().Position();
    // Tested before the position, because a new mesh can invalidate the plan of an object standing
    // still.
    if (version != plannedVersion) {
        Plan();
        return;
    }
    if (here == plannedFrom) return;
    // A walker a few steps along its path keeps the plan, starting from where it stands; it
    // plans again once it has gone further, or as it reaches the next corner (which it may pass).
    const bool keep = path.IsValid() && path.corners.size() >= 2 &&
                      Vector3::Distance(here, plannedFrom) <= ReplanDistance &&
                      Vector3::Distance(here, path.corners[1]) > CornerReach;
    // plannedFrom is left alone here, so distance keeps counting from where the plan was made and
    // slow steps still reach ReplanDistance.
    if (keep)
        path.corners.front() = here;
    else
        Plan();
}

bool NavMeshAgent::HasPath() const {
    Refresh();
    return path.IsValid();
}

NavMeshPathStatus NavMeshAgent::PathStatus() const {
    Refresh();
    return path.status;
}

const std::vector<Vector3>& NavMeshAgent::Corners() const {
    Refresh();
    Complete();
    return path.corners;
}

Vector3 NavMeshAgent::SteeringTarget() const {
    Refresh();
    // No Complete is needed, since even a cut plan holds the first two corners.
    return path.corners.size() >= 2 ? path.corners[1] : Host().Position();
}

float NavMeshAgent::RemainingDistance() const {
    Refresh();
    Complete();
    return path.Length();
}

void NavMeshAgent::ResetPath() {
    // With the flag cleared, Refresh returns at once and later reads do not bring the path back.
    hasDestination = false;
    path.Clear();
}

bool NavMeshAgent::CalculatePath(Vector3 target, NavMeshPath& result) const {
    NavigationSystem* system = SystemOf(*this);
    if (!system) {
        result.Clear();
        return false;
    }
    return system->CalculatePath(Host().Position(), target, result);
}

THICKET_COMPONENT(NavMeshAgent)

}  // namespace Engine
