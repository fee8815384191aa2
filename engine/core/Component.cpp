/*
 * Passes a component's state changes and routine requests on to its runtime. The setters ignore
 * unchanged values and store a new one before notifying, so the runtime already sees it;
 * components of templates, or without a host or runtime, just keep the flag.
 */
#include "engine/core/Component.h"

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"

namespace Engine {

Component::~Component() = default;

Runtime& Component::GetRuntime() const { return *host->GetRuntime(); }

bool Component::IsActiveAndEnabled() const { return enabled && host->ActiveInHierarchy() && !IsTemplateComponent(); }

void Component::SetEnabled(bool value) {
    if (enabled == value) return;
    enabled = value;
    if (Runtime* rt = host ? host->GetRuntime() : nullptr; rt && !host->IsTemplate()) rt->EnabledChanged(*this);
}

void Component::SetUpdatesAsleep(bool asleep) {
    if (updatesAsleep == asleep) return;
    updatesAsleep = asleep;
    if (Runtime* rt = host ? host->GetRuntime() : nullptr; rt && !host->IsTemplate()) rt->UpdatesAsleepChanged(*this);
}

// An empty handle means nothing was started, so callers must not count on the routine having run.
RoutineHandle Component::StartRoutine(Routine routine) {
    if (!routine.Valid()) return {};
    if (!IsActiveAndEnabled()) {
        // Like a disabled behaviour, an inactive one cannot run routines.
        return {};
    }
    return GetRuntime().Routines().Start(*this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
    if (handle && host && host->GetRuntime()) GetRuntime().Routines().Stop(handle);
}

void Component::StopAllRoutines() {
    if (routineCount && host && host->GetRuntime()) GetRuntime().Routines().StopAll(*this);
}

namespace {
// Both parameters are taken by value because the coroutine outlives the call that created it;
// references could dangle across the wait.
Routine DelayedCall(float seconds, std::function<void()> action) {
    co_await WaitForSeconds(seconds);
    action();
}
}  // namespace

RoutineHandle Component::CallAfter(float seconds, std::function<void()> action) {
    return StartRoutine(DelayedCall(seconds, std::move(action)));
}

}  // namespace Engine

namespace Engine {
bool Component::IsTemplateComponent() const { return host->IsTemplate(); }
}  // namespace Engine
