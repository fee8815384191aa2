#pragma once

namespace Engine {

class Scene;

// A subsystem plugged into the frame loop (physics, input, rendering, audio, services).
// Each hook runs at its place in the frame order described in Runtime.h.
class RuntimeSystem {
public:
    virtual ~RuntimeSystem() = default;
    // After the physics-step handlers of one fixed step.
    virtual void FixedStep(float /*fixedDeltaTime*/) {}
    // Once per frame, before first-frame handlers.
    virtual void PollInput() {}
    // After the after-all-frames handlers.
    virtual void Draw() {}
    // After every component of a newly loaded scene is created and enabled.
    virtual void SceneLoaded(Scene& /*scene*/) {}
    // At the very end of a frame, after deferred destruction.
    virtual void EndFrame() {}
};

}  // namespace Engine
