#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace Engine {

class Camera;
class SceneObject;

// A third-person camera rig: the rig object carries its camera as a child, turned with the rig,
// and exposes that camera's orientation so movement can be made relative to the view.
//
// With an Anchor the rig follows it after all frame updates, at Anchor + Offset, smoothed over
// SmoothTime seconds (0: exactly). Without one the rig stays where it is put, so a follow
// behaviour of the game can move the rig itself.
class CameraRig : public Component {
public:
    // Runs after ordinary after-frame handlers, so the anchor has moved for this frame.
    static constexpr int ExecutionOrder = 50;

    Ref<SceneObject> Anchor;
    Vector3 Offset{0, 0, 0};
    float SmoothTime = 0.0f;
    // The rig's camera; found among the children on creation when not set.
    Ref<::Engine::Camera> Camera;

    ::Engine::Camera* GetCamera() const { return Camera.Get(); }
    // The camera's world orientation (the rig's when it has no camera).
    Quaternion CameraRotation() const;
    Vector3 CameraForward() const { return CameraRotation() * Vector3::Forward(); }
    Vector3 CameraRight() const { return CameraRotation() * Vector3::Right(); }
    // Turns a direction given relative to the view (x right, z away from the camera) into the
    // world, flattened onto the ground plane; its length is kept.
    Vector3 ViewToGround(Vector3 direction) const;
    // Places the rig on its anchor at once (after a teleport or a respawn).
    void SnapToAnchor();

    void VisitFields(FieldVisitor& v) override;
    void Awake() override;
    void LateUpdate() override;

private:
    Vector3 velocity;
};

}  // namespace Engine
