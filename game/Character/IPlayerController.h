#pragma once
#include "Events/EventManager.h"
#include "engine/math/Vector3.h"

namespace Development::Character {

// A character's input source: the player's on-screen sticks or a bot's input holder.
class IPlayerController {
public:
    virtual ~IPlayerController() = default;
    // The rotation stick is out of its dead zone: the aim line shows.
    virtual bool IsAiming() const = 0;
    virtual void SetIsAiming(bool value) = 0;
    // Requests to fire; null until the controller is set up.
    virtual Events::AttackEvent* OnAttack() = 0;
    // Wanted walking direction (x, 0, z); zero: stand still.
    virtual Engine::Vector3 GetMoveDirection() = 0;
    virtual Engine::Vector3 GetRotationDirection() = 0;
};

}  // namespace Development::Character
