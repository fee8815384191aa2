#include "Character/CameraFollow.h"

#include "engine/core/Runtime.h"

namespace Development::Character {

void CameraFollow::Start() {
    if (const Engine::SceneObject* followed = target.Get()) Host().SetPosition(followed->Position() + offset);
}

void CameraFollow::LateUpdate() {
    const Engine::SceneObject* followed = target.Get();
    if (!followed) return;
    const float dt = GetRuntime().GetTime().DeltaTime();
    // A paused frame (time scale 0) leaves the rig and its spring as they are: a smoothing step
    // of zero duration would divide by it.
    if (!(dt > 0.0f)) return;
    desiredPosition = followed->Position() + offset;
    smoothedPosition = Engine::Vector3::SmoothDamp(Host().Position(), desiredPosition, velocity, smoothSpeed, dt);
    Host().SetPosition(smoothedPosition);
}

THICKET_COMPONENT(CameraFollow)

}  // namespace Development::Character
