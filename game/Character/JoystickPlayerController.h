#pragma once
#include <memory>

#include "Character/IPlayerController.h"
#include "engine/core/SceneObject.h"

namespace Engine {
class Joystick;
}

namespace Development::Character {

class PointerHoldHandler;

// The player's input source on the match canvas: a move stick, a rotation stick and a fire
// button. Holding the fire button asks for a shot every frame; tapping the rotation stick asks
// for one; pushing the rotation stick out of its dead zone and letting it go asks for one when
// it is back at rest (the ShootControl routine), unless it was brought back into the dead zone
// before it was let go.
class JoystickPlayerController : public Engine::Component, public IPlayerController {
public:
    Engine::Ref<Engine::Joystick> moveJoystick;
    Engine::Ref<Engine::Joystick> rotationJoystick;
    Engine::Ref<PointerHoldHandler> FireButton;

    ~JoystickPlayerController() override;

    // True while the rotation stick is out of its dead zone; writes are ignored.
    bool IsAiming() const override;
    void SetIsAiming(bool) override {}
    // Null until the first frame.
    Events::AttackEvent* OnAttack() override { return onAttack.get(); }
    // (x, 0, y) of the move stick; zero without one.
    Engine::Vector3 GetMoveDirection() override;
    // (x, 0, y) of the rotation stick out of its dead zone; zero inside it and without one.
    Engine::Vector3 GetRotationDirection() override;

    // The rotation stick was tapped: one attack request.
    void OnRotationJoystickTapped();
    // Presses or lets go of the fire button as a finger would (through the UI when there is
    // one): for the desktop controls and the autoplay brain.
    void HoldFireButton(bool held);

    void VisitFields(Engine::FieldVisitor& v) override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    Engine::Routine ShootControl();
    // Length of the rotation stick's input before its dead zone, read afresh each call.
    float RotationLength() const;
    float RotationDeadZone() const;

    std::unique_ptr<Events::AttackEvent> onAttack;
    Engine::Ref<Engine::Joystick> tapSource;  // the stick whose tap is subscribed
};

}  // namespace Development::Character
