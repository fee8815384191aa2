#pragma once
#include <memory>

#include "Character/IPlayerController.h"

namespace Engine {
class SceneObject;
}

namespace Development::Character {

// A bot's input holder: the bot logic writes the vectors, the aim flag and the attack requests.
// Made for the bot's object, it hands itself to the bot's shooting controller and announces itself.
class MockPlayerController : public IPlayerController {
public:
    explicit MockPlayerController(Engine::SceneObject& bot);
    // A holder that belongs to no character: nothing is handed over, nothing announced.
    MockPlayerController() : onAttack(std::make_unique<Events::AttackEvent>()) {}

    Engine::Vector3 MovingResultVector;
    Engine::Vector3 RotationResultVector;

    bool IsAiming() const override { return isAiming; }
    void SetIsAiming(bool value) override { isAiming = value; }
    Events::AttackEvent* OnAttack() override { return onAttack.get(); }
    Engine::Vector3 GetMoveDirection() override { return MovingResultVector; }
    Engine::Vector3 GetRotationDirection() override { return RotationResultVector; }

private:
    std::unique_ptr<Events::AttackEvent> onAttack;
    bool isAiming = false;
};

}  // namespace Development::Character
