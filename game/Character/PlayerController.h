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

    void Move(Engine::Vector3 direction);
    // Turns toward `direction` by the fraction `lerp`; a zero or NaN direction changes nothing.
    void Rotate(Engine::Vector3 direction, float lerp);
    void SetAcceleration();
    // A controller made for this character (a bot's holder) is kept alive here.
    void SetPlayerController(std::unique_ptr<IPlayerController> owned);
    // One that lives elsewhere (the player's sticks, a component of the controls canvas).
    void SetPlayerController(IPlayerController* controller, const Engine::Object* owner);
    IPlayerController* GetPlayerController() const;
    float GetSpeed() const { return CharacterSpeed; }
    void SetSpeed(float value) { CharacterSpeed = value; }
    void SetCameraController(Engine::CameraRig* rig);
    Engine::CameraRig* GetCameraController() const;
    // The mover's velocity; auto-aim leads moving targets with it.
    Engine::Vector3 Velocity() const;
    float SpeedFactor() const { return accelerationFactor; }
    Engine::Vector3 MotionDirection() const { return motionDirection; }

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
    Engine::Ref<Engine::Object> controllerOwner;  // empties when the sticks' canvas goes
    bool externalController = false;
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
