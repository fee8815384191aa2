/*
 * Gives routines their frame memory and records what each one waits for. An awaiter here does not
 * resume anything itself: it writes the wait into the routine's promise and suspends, leaving the
 * scheduler to act on it. The promise's scheduler pointer must therefore be set before the routine
 * first runs, which its initial suspension allows.
 */
#include "engine/core/Routine.h"

#include <cstdlib>
#include <exception>
#include <new>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/RoutineScheduler.h"

namespace Engine {

namespace {

// Free lists by size class (64-byte steps up to 2 KiB). Main thread only.
constexpr std::size_t ClassStep = 64;
// Class 0 goes unused and class 32 falls outside the array, so the largest pooled frame is 31 * 64
// = 1984 bytes.
constexpr std::size_t ClassCount = 32;

struct FreeNode {
    FreeNode* next;
};

FreeNode* freeLists[ClassCount] = {};

// Rounds up to whole steps: 64 bytes give class 1, 65 give class 2.
std::size_t ClassOf(std::size_t size) { return (size + ClassStep - 1) / ClassStep; }

}  // namespace

namespace RoutineDetail {

Routine Promise::get_return_object() { return Routine(std::coroutine_handle<Promise>::from_promise(*this)); }

// Swallows the exception after logging it. The routine then reaches its final suspension like one
// that returned, so a parent awaiting it carries on.
void Promise::unhandled_exception() {
    std::string message;
    try {
        throw;
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
        message = "unknown exception";
    }
    Debug::LogError("routine stopped by an exception: " + message);
}

void* Promise::operator new(std::size_t size) {
    const std::size_t c = ClassOf(size);
    if (c < ClassCount) {
        if (FreeNode* node = freeLists[c]) {
            freeLists[c] = node->next;
            return node;
        }
        // Allocates the full class size, not the requested one, so the block can later serve any
        // frame of its class.
        return ::operator new(c * ClassStep);
    }
    return ::operator new(size);
}

// The size selects the list and so must match the one given to operator new. Pooled blocks stay on
// their list and do not go back to the heap.
void Promise::operator delete(void* pointer, std::size_t size) {
    const std::size_t c = ClassOf(size);
    if (c < ClassCount) {
        auto* node = static_cast<FreeNode*>(pointer);
        node->next = freeLists[c];
        freeLists[c] = node;
        return;
    }
    ::operator delete(pointer);
}

// Only sets flags: the finished frame stays suspended until its handle is destroyed, and the
// parent is not resumed from here.
void Promise::FinalAwaiter::await_suspend(std::coroutine_handle<Promise> handle) noexcept {
    Promise& p = handle.promise();
    p.done = true;
    if (p.parent) p.parent->childDone = true;
}

}  // namespace RoutineDetail

bool Routine::ChildAwaiter::await_suspend(std::coroutine_handle<promise_type> parent) {
    RoutineScheduler* scheduler = parent.promise().scheduler;
    // Ownership of the child frame passes to the scheduler. A false result lets the parent
    // continue at once instead of suspending.
    return scheduler->StartChild(parent, std::exchange(child, {}));
}

void NextFrame::await_suspend(std::coroutine_handle<RoutineDetail::Promise> h) const {
    auto& p = h.promise();
    p.wait = RoutineDetail::WaitKind::Frame;
    p.waitFrame = p.scheduler->CurrentFrame();
}

void WaitForSeconds::await_suspend(std::coroutine_handle<RoutineDetail::Promise> h) const {
    auto& p = h.promise();
    p.wait = RoutineDetail::WaitKind::Seconds;
    p.waitFrame = p.scheduler->CurrentFrame();
    // Added as doubles: at time 10, a wait of 0.5 ends at 10.5.
    p.resumeAt = p.scheduler->CurrentTime() + static_cast<double>(seconds);
}

void WaitUntil::await_suspend(std::coroutine_handle<RoutineDetail::Promise> h) {
    auto& p = h.promise();
    p.wait = RoutineDetail::WaitKind::Until;
    p.waitFrame = p.scheduler->CurrentFrame();
    // Moved into the promise, where the scheduler can reach it while the routine is suspended.
    p.until = std::move(condition);
}

}  // namespace Engine
