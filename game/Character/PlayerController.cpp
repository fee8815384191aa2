/*
 * Turns an input source into walking and facing. Each Update reads the input's two directions,
 * maps them from the camera view to the ground for the player, ramps the speed factor and moves
 * the capsule; LateUpdate then turns the character along the direction stored by Update. The input
 * source is either owned here or borrowed, and a borrowed engine object is checked for being alive
 * on every read.
 */
#include "Character/PlayerController.h"

#include <cmath>

#include "Character/Character.h"
#include "Character/CharacterAnimationController.h"
#include "Character/IPlayerController.h"
#include "Character/Repositories/CharacterRepositories.h"
#include "Character/ShootController.h"
#include "engine/core/Runtime.h"
#include "engine/physics/CharacterController.h"
#include "engine/render/CameraRig.h"

namespace Development::Character {

// Defined here because the header only forward-declares IPlayerController, and destroying the
// owned one needs its full type.
PlayerController::~PlayerController() = default;

void PlayerController::Awake() {
    shootController = Engine::Ref<ShootController>(GetComponent<ShootController>());
    animationController = Engine::Ref<CharacterAnimationController>(GetComponent<CharacterAnimationController>());
    mover = Engine::Ref<Engine::CharacterController>(GetComponent<Engine::CharacterController>());
    character = Engine::Ref<Development::Character::Character>(GetComponent<Development::Character::Character>());
}

void PlayerController::Start() {
    // Without the repository the speed from the fields stays in force.
    if (auto* speed = Repositories::CharacterMovementSpeedRepository::Instance()) CharacterSpeed = speed->MovementSpeed();
}

void PlayerController::SetPlayerController(std::unique_ptr<IPlayerController> owned) {
    ownedController = std::move(owned);
    playerController = ownedController.get();
    // An owned controller cannot disappear before this component lets go of it, so any tracking
    // left from a borrowed one is switched off.
    tracksLiveness = false;
    controllerLiveness.Reset();
}

void PlayerController::SetPlayerController(IPlayerController* controller) {
    ownedController.reset();
    playerController = controller;
    // The cast gives null for a null controller and for one that is not an engine object. The
    // separate flag is needed because an empty reference alone could mean either "never tracked"
    // or "destroyed".
    auto* object = dynamic_cast<Engine::Object*>(controller);
    tracksLiveness = object != nullptr;
    controllerLiveness = Engine::Ref<Engine::Object>(object);
}

IPlayerController* PlayerController::GetPlayerController() const {
    if (tracksLiveness && !controllerLiveness) return nullptr;  // its canvas is gone
    return playerController;
}

void PlayerController::SetCameraController(Engine::CameraRig* rig) { cameraRig = Engine::Ref<Engine::CameraRig>(rig); }
Engine::CameraRig* PlayerController::GetCameraController() const { return cameraRig.Get(); }

Engine::Vector3 PlayerController::Velocity() const { return mover ? mover->Velocity() : Engine::Vector3::Zero(); }

void PlayerController::Update() {
    IPlayerController* input = GetPlayerController();
    if (!input || !character) return;
    if (character->IsPlayer) {
        // The player walks relative to the view: pushing up walks away from the camera. Only the
        // view's heading counts, so a camera looking steeply down turns a diagonal push into a
        // diagonal walk, not a flattened one.
        const Engine::CameraRig* rig = cameraRig.Get();
        // Without a camera there is no view to map the sticks through, so the player is not moved
        // this frame.
        if (!rig) return;
        motionDirection = rig->ViewToGround(input->GetMoveDirection());
        rotationDirection = rig->ViewToGround(input->GetRotationDirection());
    } else {
        motionDirection = input->GetMoveDirection();
        rotationDirection = input->GetRotationDirection();
    }
    motionDirection.y = 0;
    rotationDirection.y = 0;
    // Must precede Move, which multiplies by the factor set here.
    SetAcceleration();
    Move(motionDirection);
}

void PlayerController::SetAcceleration() {
    if (motionDirection.SqrMagnitude() > 0.0f) {
        // With an acceleration of 4 and frames of 0.1 s the factor goes 0.4, 0.8, 1.2, and the
        // next line cuts the last to 1: full speed after a quarter of a second at any frame rate,
        // to within a frame.
        if (accelerationFactor < 1.0f) accelerationFactor += Acceleration * GetRuntime().GetTime().DeltaTime();
        if (accelerationFactor > 1.0f) accelerationFactor = 1.0f;
    } else {
        // Letting go drops the factor at once, so the next push ramps up from 0 again.
        accelerationFactor = 0.0f;
    }
}

void PlayerController::Move(Engine::Vector3 direction) {
    direction = direction.Normalized();  // too short (or not a number) to normalise: zero
    if (Engine::CharacterController* body = mover.Get())
        body->Move(direction * (CharacterSpeed * accelerationFactor * GetRuntime().GetTime().DeltaTime()));
    // The animation gets the direction in the character's own space, so walking backwards while
    // facing an enemy differs from walking forwards.
    if (animationController && shootController && shootController->Weapon)
        animationController->MovementAnim(false, Host().InverseTransformDirection(direction));
    // Steps and pushes may lift the capsule; the game is played on the ground plane.
    Engine::Vector3 p = Host().Position();
    if (p.y != 0.0f) {
        p.y = 0.0f;
        Host().SetPosition(p);
    }
}

void PlayerController::LateUpdate() {
    // While a target is being looked at, the facing is left alone; turning toward the walk here
    // would pull the character off it.
    if (shootController && shootController->LookingAtEnemy) return;
    // A quarter of the remaining angle per frame: 80 degrees off becomes 60, then 45.
    Rotate(motionDirection, 0.25f);
}

void PlayerController::Rotate(Engine::Vector3 direction, float lerp) {
    // Not a number (an impossible intercept course) or infinite: keep the facing.
    if (!std::isfinite(direction.x) || !std::isfinite(direction.y) || !std::isfinite(direction.z)) return;
    // Standing still gives a zero direction, which has no heading to look along, so the last
    // facing stays.
    if (direction.SqrMagnitude() == 0.0f) return;
    const Engine::Quaternion target = Engine::Quaternion::LookRotation(direction);
    Host().SetRotation(Engine::Quaternion::Slerp(Host().Rotation(), target, lerp));
}

THICKET_COMPONENT(PlayerController)

}  // namespace Development::Character
