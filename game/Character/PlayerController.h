#pragma once
#include <memory>

#include "engine/core/SceneObject.h"

namespace Engine {
class CharacterController;
class CameraRig;
}  // namespace Engine

namespace Development::Character {

class IPlayerController;
class ShootController;
class CharacterAnimationController;
class Character;

// Moves every character, player or bot, from its input source: ramps the speed up, walks on the
// ground plane through the capsule mover, and turns toward the walking direction unless auto-aim
// has a target.
class PlayerController : public Engine::Component {
public:
    float CharacterSpeed = 5;  // units per second; replaced by the repository value at the first frame
    float Acceleration = 4;    // per second: how fast the speed factor ramps from 0 to 1

    ~PlayerController() override;

    // Walks along `direction` (normalised here: any push is a full one) at the ramped speed,
    // then puts the character back on the ground plane.
    void Move(Engine::Vector3 direction);
    // Turns toward `direction` by the fraction `lerp`; a zero or NaN direction changes nothing.
    void Rotate(Engine::Vector3 direction, float lerp);
    void SetAcceleration();
    // A controller made for this character (a bot's input holder) is owned here.
    void SetPlayerController(std::unique_ptr<IPlayerController> owned);
    // One that lives elsewhere (the player's sticks, a component of the controls canvas); when it
    // is an engine object, it reads as none once that object is destroyed.
    void SetPlayerController(IPlayerController* controller);
    IPlayerController* GetPlayerController() const;
    float GetSpeed() const { return CharacterSpeed; }
    void SetSpeed(float value) { CharacterSpeed = value; }
    void SetCameraController(Engine::CameraRig* rig);
    Engine::CameraRig* GetCameraController() const;
    // The mover's velocity; auto-aim leads moving targets with it.
    Engine::Vector3 Velocity() const;
    // The current fraction of CharacterSpeed, 0..1.
    float SpeedFactor() const { return accelerationFactor; }
    // This frame's walking and rotation-stick directions in the world, y = 0.
    Engine::Vector3 MotionDirection() const { return motionDirection; }
    Engine::Vector3 RotationDirection() const { return rotationDirection; }

    void VisitFields(Engine::FieldVisitor& v) override {
        v("CharacterSpeed", CharacterSpeed);
        v("Acceleration", Acceleration);
    }
    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;

private:
    std::unique_ptr<IPlayerController> ownedController;
    IPlayerController* playerController = nullptr;
    Engine::Ref<Engine::Object> controllerLiveness;  // set when the controller is an engine object
    bool tracksLiveness = false;
    Engine::Ref<CharacterAnimationController> animationController;
    Engine::Ref<Engine::CharacterController> mover;
    Engine::Ref<Engine::CameraRig> cameraRig;
    Engine::Ref<ShootController> shootController;
    Engine::Ref<Development::Character::Character> character;
    Engine::Vector3 motionDirection;
    Engine::Vector3 rotationDirection;
    float accelerationFactor = 0;
};

}  // namespace Development::Character
