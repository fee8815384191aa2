#pragma once
#include <functional>
#include <mutex>
#include <vector>

namespace Engine {

// The one place where worker threads hand work to the main thread: a worker posts a closure,
// the owning service drains the queue from its frame hook. Closures run in posting order.
class MainThreadQueue {
public:
    // Any thread.
    void Post(std::function<void()> work);
    // Main thread only. Runs what was posted before this call; work posted while draining
    // waits for the next drain. Returns the number of closures run.
    size_t Drain();
    bool Empty() const;

private:
    mutable std::mutex mutex;
    std::vector<std::function<void()>> pending;
    std::vector<std::function<void()>> running;  // kept between drains to reuse its storage
};

}  // namespace Engine
