#pragma once

namespace Engine {

struct ControllerColliderHit;

// Implemented by components that want to hear what the character mover on their object touches.
// CharacterController::Move calls it once per touched collider per move, after the move is done.
class IControllerColliderHitHandler {
public:
    virtual ~IControllerColliderHitHandler() = default;
    virtual void OnControllerColliderHit(const ControllerColliderHit& hit) = 0;
};

}  // namespace Engine
