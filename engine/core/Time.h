#pragma once
#include <cstdint>

namespace Engine {

// Frame time. Game timers count down by DeltaTime(), the frame's duration scaled by the global
// time scale; inside a physics step DeltaTime() is the fixed step.
class Time {
public:
    static constexpr float DefaultFixedDeltaTime = 0.02f;

    float DeltaTime() const { return inFixedStep ? fixedDeltaTime : deltaTime; }
    float UnscaledDeltaTime() const { return unscaledDeltaTime; }
    float FixedDeltaTime() const { return fixedDeltaTime; }
    float TimeScale() const { return timeScale; }
    void SetTimeScale(float value) { timeScale = value < 0.0f ? 0.0f : value; }
    // Scaled and unscaled seconds since the runtime started.
    double TimeSinceStart() const { return time; }
    double UnscaledTimeSinceStart() const { return unscaledTime; }
    // 1 during the first frame.
    uint64_t FrameCount() const { return frameCount; }
    bool InFixedStep() const { return inFixedStep; }

private:
    friend class Runtime;

    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    float fixedDeltaTime = DefaultFixedDeltaTime;
    float timeScale = 1;
    double time = 0;
    double unscaledTime = 0;
    double fixedAccumulator = 0;
    uint64_t frameCount = 0;
    bool inFixedStep = false;
};

}  // namespace Engine
