/*
 * Passes closures from any thread to the draining thread through two vectors: Post appends to
 * `pending` under the mutex, and Drain swaps it with `running`, then runs the closures unlocked.
 */
#include "engine/platform/MainThreadQueue.h"

#include <exception>
#include <string>

#include "engine/core/Log.h"

namespace Engine {

void MainThreadQueue::Post(std::function<void()> work) {
    std::lock_guard lock(mutex);
    pending.push_back(std::move(work));
}

size_t MainThreadQueue::Drain() {
    {
        std::lock_guard lock(mutex);
        if (pending.empty()) return 0;
        // Running them outside the lock lets a closure call Post; `running` is empty here, so the
        // swap leaves `pending` empty.
        running.swap(pending);
    }
    const size_t count = running.size();
    for (auto& work : running) {
        // A failing completion must not stop the frame nor the completions queued after it.
        try {
            work();
        } catch (const std::exception& e) {
            Debug::LogError(std::string("a service completion failed: ") + e.what());
        } catch (...) {
            Debug::LogError("a service completion failed");
        }
    }
    running.clear();
    return count;
}

bool MainThreadQueue::Empty() const {
    std::lock_guard lock(mutex);
    return pending.empty();
}

}  // namespace Engine
