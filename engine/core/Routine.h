#pragma once
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

namespace Engine {

class RoutineScheduler;
class Routine;

// Identifies a started routine for StopRoutine; 0 is "none".
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

namespace RoutineDetail {

enum class WaitKind { None, Frame, Seconds, Until, Child };

struct Promise {
    Routine get_return_object();
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        void await_suspend(std::coroutine_handle<Promise> handle) noexcept;
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    // Routine frames come from a free list, so a weapon that starts a routine per shot does not
    // touch the heap once warmed up.
    static void* operator new(std::size_t size);
    static void operator delete(void* pointer, std::size_t size);

    RoutineScheduler* scheduler = nullptr;
    uint64_t id = 0;
    WaitKind wait = WaitKind::None;
    uint64_t waitFrame = 0;  // frame in which the wait began; it ends in a later frame
    double resumeAt = 0;     // scaled time, for WaitKind::Seconds
    std::function<bool()> until;
    bool childDone = false;
    Promise* parent = nullptr;  // a routine awaiting this one
    bool done = false;
};

}  // namespace RoutineDetail

// A waiting routine: a C++20 coroutine that a component starts with StartRoutine. Inside it:
//     co_await NextFrame();            // resume in the next frame
//     co_await WaitForSeconds(0.5f);   // scaled time; 0 resumes in the next frame
//     co_await WaitUntil([&]{ ... });  // checked once per frame from the next frame on
//     co_await OtherRoutine();         // runs a child routine to its end
class Routine {
public:
    using promise_type = RoutineDetail::Promise;

    Routine() = default;
    explicit Routine(std::coroutine_handle<promise_type> h) : handle(h) {}
    Routine(Routine&& o) noexcept : handle(std::exchange(o.handle, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle) handle.destroy();
            handle = std::exchange(o.handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle) handle.destroy();
    }

    std::coroutine_handle<promise_type> Release() { return std::exchange(handle, {}); }
    bool Valid() const { return static_cast<bool>(handle); }

    // Awaiting a routine from another routine starts it as a child with the same owner.
    struct ChildAwaiter {
        std::coroutine_handle<promise_type> child;
        bool await_ready() const noexcept { return !child; }
        bool await_suspend(std::coroutine_handle<promise_type> parent);
        void await_resume() const noexcept {}
    };
    ChildAwaiter operator co_await() && { return ChildAwaiter{Release()}; }

private:
    std::coroutine_handle<promise_type> handle;
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<RoutineDetail::Promise> h) const;
    void await_resume() const noexcept {}
};

struct WaitForSeconds {
    float seconds;
    explicit WaitForSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<RoutineDetail::Promise> h) const;
    void await_resume() const noexcept {}
};

struct WaitUntil {
    std::function<bool()> condition;
    explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<RoutineDetail::Promise> h);
    void await_resume() const noexcept {}
};

}  // namespace Engine
