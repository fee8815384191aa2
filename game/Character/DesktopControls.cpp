#include "Character/DesktopControls.h"

#include <algorithm>
#include <cmath>

#include "Character/Character.h"
#include "Character/JoystickPlayerController.h"
#include "Character/PlayerController.h"
#include "engine/core/Runtime.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraRig.h"
#include "engine/ui/Joystick.h"

namespace Development::Character {

namespace {
// How far out of the dead zone the mouse keeps the rotation stick while it aims.
constexpr float DeadZoneMargin = 0.05f;
}  // namespace

void DesktopControls::Start() {
    controls = Engine::Ref<JoystickPlayerController>(GetComponent<JoystickPlayerController>());
    character = Engine::Ref<Development::Character::Character>(Host().GetComponentInParent<Development::Character::Character>());
}

void DesktopControls::OnDisable() {
    if (firing) HoldFireButton(false);
    firing = false;
}

void DesktopControls::Update() {
    const auto* input = GetRuntime().GetSystem<Engine::InputSystem>();
    JoystickPlayerController* sticks = controls.Get();
    if (!input || !sticks) return;
    if (Engine::Joystick* move = sticks->moveJoystick.Get()) move->SetExternalInput(input->GetAxis2D("Move"));
    Engine::Joystick* rotation = sticks->rotationJoystick.Get();
    if (rotation) {
        aim = ReadAim(*input, *rotation);
        rotation->SetExternalInput(aim);
    }
    const bool fire = input->GetButton("Fire");
    if (fire != firing) {
        firing = fire;
        HoldFireButton(fire);
    }
    // Straight to the stick's tap listeners, as a short touch inside its dead zone would.
    if (rotation && input->GetButtonDown("Tap")) rotation->OnTap.Invoke();
}

Engine::Vector2 DesktopControls::ReadAim(const Engine::InputSystem& input, const Engine::Joystick& stick) {
    const Engine::Vector2 mouse = input.MousePosition();
    if (stick.IsHeld()) {
        // A finger or the mouse drags the on-screen stick itself. The mouse gives it no input of
        // its own until it moves after the release, so that letting go reads as a release (and
        // fires) instead of handing the stick straight back to the mouse's aim.
        mouseAiming = false;
        lastMouse = mouse;
        return {};
    }
    const Engine::Vector2 gamepad = input.GetAxis2D("Aim");
    if (gamepad.x != 0.0f || gamepad.y != 0.0f) {
        // The right stick takes over until the mouse moves again; letting it go is a release.
        mouseAiming = false;
        lastMouse = mouse;
        // A thumbstick springs back through the dead zone over a frame or two; that is letting
        // go, not the slide back to the centre that cancels a shot on the screen.
        return gamepad.Magnitude() > stick.DeadZone ? gamepad : Engine::Vector2{};
    }
    // The mouse aims from its first move on (it rests at the window's corner before any).
    if (!(mouse == lastMouse)) mouseAiming = true;
    lastMouse = mouse;
    if (!mouseAiming) return {};
    Engine::Vector2 result;
    // Keep the last push when the mouse gives no direction (right over the character).
    return MouseAim(mouse, stick, result) ? result : aim;
}

// The push toward the ground point under the mouse, relative to the view (x right, y away from
// the camera), so that the movement controller turns it back into exactly that world direction.
bool DesktopControls::MouseAim(Engine::Vector2 mouse, const Engine::Joystick& stick, Engine::Vector2& result) const {
    const Development::Character::Character* me = character.Get();
    if (!me) return false;
    const PlayerController* movement = me->PlayerController.Get();
    const Engine::CameraRig* rig = movement ? movement->GetCameraController() : nullptr;
    const Engine::Camera* camera = rig ? rig->GetCamera() : nullptr;
    if (!camera) camera = Engine::Camera::Main(GetRuntime());
    if (!camera) return false;

    Engine::Vector3 forward = rig ? rig->CameraForward() : camera->Host().Forward();
    forward.y = 0;
    if (forward.SqrMagnitude() < 1e-8f) forward = Engine::Vector3::Forward();
    forward = forward.Normalized();
    const Engine::Vector3 right{forward.z, 0, -forward.x};

    const Engine::Vector3 from = me->Host().Position();
    Engine::Vector3 origin, direction;
    camera->ScreenPointToRay(mouse, origin, direction);
    Engine::Vector2 view;
    float length = 1.0f;
    if (direction.y < -1e-4f) {
        // Where the ray meets the character's ground plane.
        const float t = (from.y - origin.y) / direction.y;
        Engine::Vector3 offset = origin + direction * t - from;
        offset.y = 0;
        view = {Engine::Vector3::Dot(offset, right), Engine::Vector3::Dot(offset, forward)};
        length = std::min(1.0f, view.Magnitude() / std::max(MouseAimRadius, 1e-3f));
    } else {
        // Above the horizon: the direction on the screen, at a full push.
        Engine::Vector2 screen;
        if (!camera->WorldToScreen(from, screen)) return false;
        view = {mouse.x - screen.x, screen.y - mouse.y};
    }
    const float m = view.Magnitude();
    if (!(m > 1e-3f) || !std::isfinite(m)) return false;
    length = std::max(length, stick.DeadZone + DeadZoneMargin);
    result = view * (std::min(length, 1.0f) / m);
    return true;
}

void DesktopControls::HoldFireButton(bool held) {
    if (auto* sticks = controls.Get()) sticks->HoldFireButton(held);
}

THICKET_COMPONENT(DesktopControls)

}  // namespace Development::Character
