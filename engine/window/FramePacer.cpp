#include "engine/window/FramePacer.h"

#include <algorithm>

namespace Engine {

void FramePacer::SetTargetFrameRate(int framesPerSecond) {
    const int clamped = std::clamp(framesPerSecond, 0, 1000);
    if (clamped == target) return;
    target = clamped;
    // A new cap takes effect from the next frame rather than from an old schedule.
    if (started && target > 0) nextDue = lastStart + 1.0 / target;
}

double FramePacer::WaitBefore(double now) const {
    if (!started || target <= 0) return 0.0;
    return std::max(0.0, nextDue - now);
}

float FramePacer::BeginFrame(double now) {
    const double period = target > 0 ? 1.0 / target : 0.0;
    double delta;
    if (!started) {
        started = true;
        delta = target > 0 ? period : 1.0 / 60.0;
        nextDue = now + period;
    } else {
        delta = now - lastStart;
        // Keep the cadence when a frame starts a little late; give up on catching up when
        // more than a whole frame was lost.
        nextDue += period;
        if (nextDue < now) nextDue = now + period;
    }
    lastStart = now;
    return static_cast<float>(std::clamp(delta, 0.0, static_cast<double>(MaxFrameSeconds)));
}

}  // namespace Engine
