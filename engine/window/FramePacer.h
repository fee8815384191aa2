#pragma once

namespace Engine {

// Frame pacing arithmetic of the window, kept apart from any clock so it can be checked
// exactly: how long to wait before the next frame for a frame-rate cap, and the measured time
// between frames that the engine's clock is fed, capped so a stall (a debugger break, a
// dragged window) does not explode the simulation.
class FramePacer {
public:
    static constexpr float MaxFrameSeconds = 0.1f;

    explicit FramePacer(int targetFrameRate = 60) { SetTargetFrameRate(targetFrameRate); }

    // Frames per second; 0 (or less) means uncapped.
    void SetTargetFrameRate(int framesPerSecond);
    int TargetFrameRate() const { return target; }

    // Seconds to wait at `now` before the next frame may start (0 when due or uncapped).
    double WaitBefore(double now) const;
    // Marks the start of a frame at `now` and returns the seconds since the previous start,
    // at most MaxFrameSeconds; the first frame reports one frame of the target rate (1/60 s
    // when uncapped).
    float BeginFrame(double now);
    // Forgets the previous frame: the next one counts as a first frame (after a pause, so the
    // time away is not reported as one long frame).
    void Restart() { started = false; }

private:
    int target = 60;
    bool started = false;
    double lastStart = 0;
    double nextDue = 0;
};

}  // namespace Engine
