#include "Character/JoystickPlayerController.h"

#include "Character/PointerHoldHandler.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/UiSystem.h"

namespace Development::Character {

JoystickPlayerController::~JoystickPlayerController() = default;

void JoystickPlayerController::VisitFields(Engine::FieldVisitor& v) {
    v("moveJoystick", moveJoystick);
    v("rotationJoystick", rotationJoystick);
    v("FireButton", FireButton);
}

void JoystickPlayerController::OnEnable() {
    if (rotationJoystick) StartRoutine(ShootControl());
}

void JoystickPlayerController::Start() {
    onAttack = std::make_unique<Events::AttackEvent>();
    if (Engine::Joystick* stick = rotationJoystick.Get()) {
        stick->OnTap.AddListener(this, &JoystickPlayerController::OnRotationJoystickTapped);
        tapSource = Engine::Ref<Engine::Joystick>(stick);
    }
    // The player's shoot controller subscribes to OnAttack on this.
    Events::EventManager::OnControllerInited.Invoke(this);
}

void JoystickPlayerController::OnDestroy() {
    if (Engine::Joystick* stick = tapSource.Get()) stick->OnTap.RemoveListener(this, &JoystickPlayerController::OnRotationJoystickTapped);
}

void JoystickPlayerController::Update() {
    // A request every frame while held; the weapon's own delays decide how many shots happen.
    if (onAttack && FireButton && FireButton->IsHolding) onAttack->Invoke(true);
}

void JoystickPlayerController::OnRotationJoystickTapped() {
    if (onAttack) onAttack->Invoke(true);
}

float JoystickPlayerController::RotationLength() const {
    const Engine::Joystick* stick = rotationJoystick.Get();
    return stick ? stick->Magnitude() : 0.0f;
}

float JoystickPlayerController::RotationDeadZone() const {
    const Engine::Joystick* stick = rotationJoystick.Get();
    return stick ? stick->DeadZone : 0.0f;
}

bool JoystickPlayerController::IsAiming() const {
    const Engine::Joystick* stick = rotationJoystick.Get();
    return stick && stick->Direction().Magnitude() > stick->DeadZone;
}

Engine::Vector3 JoystickPlayerController::GetMoveDirection() {
    const Engine::Joystick* stick = moveJoystick.Get();
    if (!stick) return Engine::Vector3::Zero();
    const Engine::Vector2 d = stick->Direction();
    return {d.x, 0.0f, d.y};
}

Engine::Vector3 JoystickPlayerController::GetRotationDirection() {
    const Engine::Joystick* stick = rotationJoystick.Get();
    if (!stick) return Engine::Vector3::Zero();
    const Engine::Vector2 d = stick->Direction();
    if (!(d.Magnitude() > stick->DeadZone)) return Engine::Vector3::Zero();
    return {d.x, 0.0f, d.y};
}

// Release to fire: once the stick has been out of its dead zone, its return to rest asks for a
// shot, when it was still out of the dead zone the frame before. Sliding the thumb back to the
// centre before letting go therefore cancels the shot. The length is the stick's own, before
// its dead zone. The stick is read afresh at every step, so a destroyed stick reads as at rest.
Engine::Routine JoystickPlayerController::ShootControl() {
    float lastLength = 0.0f;
    for (;;) {
        // Out of the dead zone, confirmed by a second reading in the same frame. A stick at rest
        // never counts as pushed, also when its dead zone is 0.
        for (;;) {
            const float m = RotationLength();
            if (m > 0.0f && m >= RotationDeadZone() && RotationLength() >= RotationDeadZone()) break;
            co_await Engine::NextFrame();
        }
        while (RotationLength() != 0.0f) {
            lastLength = RotationLength();
            co_await Engine::NextFrame();
        }
        if (lastLength >= RotationDeadZone() && onAttack) onAttack->Invoke(false);
        co_await Engine::NextFrame();
    }
}

void JoystickPlayerController::HoldFireButton(bool held) {
    PointerHoldHandler* button = FireButton.Get();
    if (!button) return;
    if (auto* ui = GetRuntime().GetSystem<Engine::UiSystem>()) {
        ui->SimulatePointerHold(button->Host(), held);
    } else {
        const Engine::PointerEventData pointer;
        if (held)
            button->OnPointerDown(pointer);
        else
            button->OnPointerUp(pointer);
    }
}

THICKET_COMPONENT(JoystickPlayerController)

}  // namespace Development::Character
