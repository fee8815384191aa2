#pragma once
#include "engine/core/SceneObject.h"
#include "engine/math/Vector2.h"

namespace Engine {
class InputSystem;
class Joystick;
}  // namespace Engine

namespace Development::Character {

class Character;
class JoystickPlayerController;

// Keyboard, mouse and gamepad on top of the player's on-screen controls, so a laptop plays like a
// phone: the "Move" action (WASD, arrows, left stick) pushes the move stick; the gamepad's right
// stick ("Aim"), or else the mouse, pushes the rotation stick (toward the ground point under the
// mouse, full push at MouseAimRadius); "Fire" (left button off the widgets, right trigger) holds
// the fire button; "Tap" (right button) taps the rotation stick. A finger or the mouse on a stick
// still wins while it holds that stick.
//
// The mouse never lets the rotation stick fall back to rest while it aims (a stick at rest after
// a push asks for a shot): its push stays just out of the dead zone over the character itself.
class DesktopControls : public Engine::Component {
public:
    // Before the sticks are read by the controls and the movement controller this frame.
    static constexpr int ExecutionOrder = -10;

    float MouseAimRadius = 4.0f;  // world units from the character to the mouse's ground point for a full push

    // The rotation stick's input this frame from the gamepad or the mouse; zero when neither aims.
    Engine::Vector2 AimInput() const { return aim; }
    bool MouseAiming() const { return mouseAiming; }

    void VisitFields(Engine::FieldVisitor& v) override { v("MouseAimRadius", MouseAimRadius); }
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    Engine::Vector2 ReadAim(const Engine::InputSystem& input, const Engine::Joystick& stick);
    bool MouseAim(Engine::Vector2 mouse, const Engine::Joystick& stick, Engine::Vector2& result) const;
    void HoldFireButton(bool held);

    Engine::Ref<JoystickPlayerController> controls;
    Engine::Ref<Development::Character::Character> character;
    Engine::Vector2 aim;
    Engine::Vector2 lastMouse;
    bool mouseAiming = false;
    bool firing = false;
};

}  // namespace Development::Character
