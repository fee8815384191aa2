/*
 * Runs coroutines on behalf of components: a started one goes at once up to its first wait, and
 * Tick then resumes it when Ready finds that wait ended. Entries live in one vector that can grow
 * while a coroutine is on the call stack, so the code works by index and reads an entry again
 * after resuming it. Ending a routine first empties its slot; Compact removes such slots later,
 * when no running entry needs its index. An owner's routineCount goes up in Launch and down
 * wherever a slot is emptied.
 */
#include "engine/core/RoutineScheduler.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/Time.h"

namespace Engine {

using RoutineDetail::Promise;
using RoutineDetail::WaitKind;

RoutineScheduler::RoutineScheduler(const Time& t) : time(t) {}

RoutineScheduler::~RoutineScheduler() {
    // Frees the coroutine frames without touching the owners or their counts.
    for (Entry& e : entries)
        if (e.handle) e.handle.destroy();
}

uint64_t RoutineScheduler::CurrentFrame() const { return time.FrameCount(); }
double RoutineScheduler::CurrentTime() const { return time.TimeSinceStart(); }

uint64_t RoutineScheduler::Launch(Component* owner, std::coroutine_handle<Promise> handle) {
    Promise& p = handle.promise();
    p.scheduler = this;
    p.id = nextId++;
    entries.push_back(Entry{handle, owner, p.id});
    ++owner->routineCount;
    return p.id;
}

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine) {
    auto handle = routine.Release();
    if (!handle) return {};
    const uint64_t id = Launch(&owner, handle);
    Resume(entries.size() - 1);
    return RoutineHandle{id};
}

bool RoutineScheduler::StartChild(std::coroutine_handle<Promise> parent, std::coroutine_handle<Promise> child) {
    if (!child) return false;
    const size_t parentIndex = IndexOf(parent.promise().id);
    Component* owner = parentIndex < entries.size() ? entries[parentIndex].owner : nullptr;
    if (!owner) {
        // With no owner to run under, the child is freed here instead of started.
        child.destroy();
        return false;
    }
    Promise& pp = parent.promise();
    pp.wait = WaitKind::Child;
    // Cleared before the child runs, because Resume below may set it within this same call.
    pp.childDone = false;
    child.promise().parent = &pp;
    Launch(owner, child);
    const size_t childIndex = entries.size() - 1;
    Resume(childIndex);
    // Finished (or stopped) at once: the parent goes on without suspending.
    return !pp.childDone;
}

void RoutineScheduler::Resume(size_t index) {
    entries[index].running = true;
    entries[index].handle.resume();
    Entry& e = entries[index];  // the vector may have grown during the resume
    e.running = false;
    if (e.stopped || e.handle.promise().done) {
        if (e.handle.promise().parent) e.handle.promise().parent->childDone = true;
        e.handle.destroy();
        e.handle = {};
        --e.owner->routineCount;
        needsCompaction = true;
    }
}

bool RoutineScheduler::Ready(const Promise& p) const {
    const uint64_t frame = time.FrameCount();
    switch (p.wait) {
        case WaitKind::None:
            return true;
        case WaitKind::Frame:
            // Strictly less: a wait begun in frame 10 ends in frame 11 at the earliest.
            return p.waitFrame < frame;
        case WaitKind::Seconds:
            return p.waitFrame < frame && time.TimeSinceStart() >= p.resumeAt;
        case WaitKind::Until:
            return p.waitFrame < frame && p.until && p.until();
        case WaitKind::Child:
            return p.childDone;
    }
    return false;
}

void RoutineScheduler::Tick() {
    // While this is above zero StopAll does not compact, so the index below keeps pointing at the
    // same entry.
    ++ticking;
    const size_t count = entries.size();
    for (size_t i = 0; i < count; ++i) {
        Entry& e = entries[i];
        if (!e.handle || e.stopped || e.running) continue;
        if (!Ready(e.handle.promise())) continue;
        // Cleared before resuming, since the routine may set its next wait before control comes
        // back here.
        e.handle.promise().wait = WaitKind::None;
        Resume(i);
    }
    --ticking;
    if (ticking == 0 && needsCompaction) Compact();
}

size_t RoutineScheduler::IndexOf(uint64_t id) const {
    // Searches from the newest entry; a result equal to entries.size() means not found.
    for (size_t i = entries.size(); i-- > 0;)
        if (entries[i].id == id) return i;
    return entries.size();
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    const size_t i = IndexOf(handle.id);
    if (i >= entries.size() || !entries[i].handle) return;
    Entry& e = entries[i];
    if (Promise* parent = e.handle.promise().parent) parent->childDone = true;
    // A running routine may be stopping itself. Its frame cannot be destroyed under it, so Resume
    // does that once the coroutine has suspended.
    if (e.running) {
        e.stopped = true;
        return;
    }
    e.handle.destroy();
    e.handle = {};
    --e.owner->routineCount;
    needsCompaction = true;
}

void RoutineScheduler::StopAll(const Component& owner) {
    if (owner.routineCount == 0) return;
    for (Entry& e : entries) {
        if (e.owner != &owner || !e.handle) continue;
        if (e.running) {
            e.stopped = true;
            continue;
        }
        e.handle.destroy();
        e.handle = {};
        --e.owner->routineCount;
        needsCompaction = true;
    }
    if (ticking == 0) Compact();
}

void RoutineScheduler::Compact() {
    // Entries still running sit below us on the call stack; they are compacted next time.
    for (const Entry& e : entries)
        if (e.running) return;
    entries.erase(std::remove_if(entries.begin(), entries.end(), [](const Entry& e) { return !e.handle; }),
                  entries.end());
    needsCompaction = false;
}

}  // namespace Engine
