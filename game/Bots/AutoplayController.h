#pragma once
#include "Character/MockPlayerController.h"
#include "engine/core/SceneObject.h"

namespace Development::Character {
class Character;
class JoystickPlayerController;
}  // namespace Development::Character
namespace Development::UI {
class PlayerCanvas;
}

namespace Development::Bots {

class BotController;

// Plays the player's character unattended. A Middle bot brain (a BotController with its own
// input holder, never handed to the character) decides every frame where to walk and when to
// fire; this component then works the player's own controls with that decision, as thumbs
// would: the move stick is pushed toward the brain's walking direction (through the camera's
// view, the way the movement controller reads it) and the fire button is held while the brain
// asks for shots. The character keeps its sticks as its input source, so walking, aiming,
// shooting, deaths and rewards run exactly as in a played match. A perk offer is taken as a
// player would: PerkChoiceSeconds after the panel opens, one of its cards (drawn from the
// engine's generator) is pressed.
//
// Add it to the player's character after its controls are set up (Character::SetBotState).
class AutoplayController : public Engine::Component {
public:
    // After the brain (BotController, -2) and after the desktop controls (-10) wrote the sticks
    // from the keyboard; before the sticks and the movement controller are read (0).
    static constexpr int ExecutionOrder = -1;

    float PerkChoiceSeconds = 0.8f;  // scaled seconds from an offer opening to the press

    BotController* Brain() const { return brain.Get(); }
    // The stick push written this frame (x right, y away from the camera).
    Engine::Vector2 StickInput() const { return stick; }
    bool Firing() const { return firing; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void OnBrainAttack(bool attack);
    void HoldFireButton(bool held);
    Development::Character::JoystickPlayerController* Controls();
    void TakePerkWhenOffered();

    // The brain's scratch input: its states write it, nobody else reads it.
    Development::Character::MockPlayerController decision;
    Engine::Ref<BotController> brain;
    Engine::Ref<Development::Character::Character> character;
    Engine::Ref<Development::Character::JoystickPlayerController> controls;
    Engine::Ref<UI::PlayerCanvas> canvas;
    float choiceTimer = -1;  // below 0: no offer seen open yet
    Engine::Vector2 stick;
    bool attackRequested = false;
    bool firing = false;
};

}  // namespace Development::Bots
