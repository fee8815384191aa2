#pragma once
#include "engine/core/SceneObject.h"

namespace Development::Character {

// Keeps the camera rig at the player's position plus an offset, smoothed by a critically damped
// spring (smooth-damp). It is the only thing that moves the rig: the engine rig's own follow is
// switched off in the rig template.
class CameraFollow : public Engine::Component {
public:
    // After the game's ordinary after-frame handlers (the character has turned and moved) and
    // before the engine's rig and animators.
    static constexpr int ExecutionOrder = 40;

    Engine::Ref<Engine::SceneObject> target;
    float smoothSpeed = 0.2f;  // smoothing time, seconds
    Engine::Vector3 offset;    // world units from the target to the rig

    void SetTarget(Engine::SceneObject* value) { target = Engine::Ref<Engine::SceneObject>(value); }
    Engine::Vector3 SmoothingVelocity() const { return velocity; }

    void VisitFields(Engine::FieldVisitor& v) override {
        v("target", target);
        v("smoothSpeed", smoothSpeed);
        v("offset", offset);
    }
    void Start() override;
    void LateUpdate() override;

private:
    Engine::Vector3 velocity;
    Engine::Vector3 desiredPosition;
    Engine::Vector3 smoothedPosition;
};

}  // namespace Development::Character
