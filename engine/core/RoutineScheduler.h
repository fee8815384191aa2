#pragma once
#include <coroutine>
#include <cstdint>
#include <vector>

#include "engine/core/Routine.h"

namespace Engine {

class Component;
class Time;

// Owns every running routine and resumes those whose wait has ended, once per frame.
class RoutineScheduler {
public:
    explicit RoutineScheduler(const Time& time);
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    RoutineHandle Start(Component& owner, Routine routine);
    // Starts a child routine for `parent`; returns false when it finished at once.
    bool StartChild(std::coroutine_handle<RoutineDetail::Promise> parent,
                    std::coroutine_handle<RoutineDetail::Promise> child);
    void Stop(RoutineHandle handle);
    void StopAll(const Component& owner);

    // Resumes every routine whose wait has ended; routines started during this pass wait at
    // least until the next frame.
    void Tick();

    uint64_t CurrentFrame() const;
    double CurrentTime() const;
    size_t Count() const { return entries.size(); }

private:
    struct Entry {
        std::coroutine_handle<RoutineDetail::Promise> handle;
        Component* owner;
        uint64_t id;
        bool running = false;
        bool stopped = false;
    };

    uint64_t Launch(Component* owner, std::coroutine_handle<RoutineDetail::Promise> handle);
    void Resume(size_t index);
    bool Ready(const RoutineDetail::Promise& promise) const;
    size_t IndexOf(uint64_t id) const;
    void Compact();

    const Time& time;
    std::vector<Entry> entries;
    uint64_t nextId = 1;
    int ticking = 0;
    bool needsCompaction = false;
};

}  // namespace Engine
