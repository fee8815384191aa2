/*
 * Drives the player's own joystick and fire button from a bot brain's decisions. Awake sets up the
 * brain and points its output at a private holder; Update reads the walking direction from that
 * holder, while shot requests arrive through its attack event and wait in a flag until Update
 * consumes them. Disabling releases whatever is held.
 */
#include "Bots/AutoplayController.h"

#include "Bots/BotController.h"
#include "Character/Character.h"
#include "Character/JoystickPlayerController.h"
#include "Character/PlayerController.h"
#include "engine/core/Runtime.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/render/CameraRig.h"
#include "UI/PerkCard.h"
#include "UI/PlayerCanvas.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/UiSystem.h"

namespace Development::Bots {

void AutoplayController::Awake() {
    character = Engine::Ref<Development::Character::Character>(GetComponent<Development::Character::Character>());
    // The brain looks up its agent once, in its own Awake, so the agent must be added first.
    if (!GetComponent<Engine::NavMeshAgent>()) Host().AddComponent<Engine::NavMeshAgent>();
    BotController* mind = GetComponent<BotController>();
    if (!mind) mind = Host().AddComponent<BotController>();
    // The brain's Start picks its moving and attack states from this value.
    mind->BotDifficulty = BotDifficulty::Middle;
    // Replaces the input the brain's Awake took from the character's movement controller. With
    // this component as owner, the brain gets no input once it is destroyed.
    mind->UseInput(&decision, this);
    brain = Engine::Ref<BotController>(mind);
    decision.OnAttack()->AddListener({this, &AutoplayController::OnBrainAttack});
}

void AutoplayController::Start() { Controls(); }

void AutoplayController::OnDestroy() { decision.OnAttack()->RemoveListener({this, &AutoplayController::OnBrainAttack}); }

void AutoplayController::OnDisable() {
    // A dead player lets go of the controls; the brain is stopped with it.
    if (firing) HoldFireButton(false);
    firing = false;
    attackRequested = false;
    choiceTimer = -1;
    stick = {};
    if (auto* sticks = controls.Get())
        if (Engine::Joystick* move = sticks->moveJoystick.Get()) move->SetExternalInput({});
}

// Looks the controls up until found, then reuses them; null while the character's input is not a
// joystick controller.
Development::Character::JoystickPlayerController* AutoplayController::Controls() {
    if (!controls && character && character->PlayerController)
        controls = Engine::Ref<Development::Character::JoystickPlayerController>(
            dynamic_cast<Development::Character::JoystickPlayerController*>(character->PlayerController->GetPlayerController()));
    return controls.Get();
}

// The argument is ignored: any attack event counts as a request.
void AutoplayController::OnBrainAttack(bool) { attackRequested = true; }

void AutoplayController::Update() {
    Development::Character::JoystickPlayerController* sticks = Controls();
    const Development::Character::Character* me = character.Get();
    if (!sticks || !me) return;

    // The brain's walking direction, turned into the push that the movement controller turns
    // back into it: x along the view's right, y along its flattened forward.
    stick = {};
    Engine::Vector3 world = decision.MovingResultVector;
    world.y = 0;
    const Engine::CameraRig* rig = me->PlayerController ? me->PlayerController->GetCameraController() : nullptr;
    if (rig && world.SqrMagnitude() > 1e-8f) {
        // Two probes give the view's ground axes exactly as the movement controller uses them.
        const Engine::Vector3 right = rig->ViewToGround({1, 0, 0});
        const Engine::Vector3 forward = rig->ViewToGround({0, 0, 1});
        // The push is scaled to full length, so only direction survives: with right (1,0,0) and
        // forward (0,0,1), a world vector (3,0,4) gives (0.6, 0.8).
        const Engine::Vector2 push{Engine::Vector3::Dot(world, right), Engine::Vector3::Dot(world, forward)};
        const float m = push.Magnitude();
        if (m > 1e-6f) stick = {push.x / m, push.y / m};
    }
    // Written even when zero, otherwise the last push would stay on the stick.
    if (Engine::Joystick* move = sticks->moveJoystick.Get()) move->SetExternalInput(stick);

    if (attackRequested != firing) {
        firing = attackRequested;
        HoldFireButton(firing);
    }
    // The request lasts one frame; without a new one the next Update releases the button.
    attackRequested = false;
    TakePerkWhenOffered();
}

// The first frame that sees an offer only arms the timer. With 0.3 s frames, 0.8 runs 0.5, 0.2,
// -0.1 and the third frame after arming presses. Closing the panel cancels the wait.
void AutoplayController::TakePerkWhenOffered() {
    if (!canvas && character && character->Canvas)
        canvas = Engine::Ref<UI::PlayerCanvas>(character->Canvas->GetComponent<UI::PlayerCanvas>());
    UI::PlayerCanvas* panel = canvas.Get();
    if (!panel || !panel->IsShowPerkPanel() || panel->Offer().empty()) {
        choiceTimer = -1;
        return;
    }
    if (choiceTimer < 0) {
        choiceTimer = PerkChoiceSeconds;
        return;
    }
    choiceTimer -= GetRuntime().GetTime().DeltaTime();
    if (choiceTimer > 0) return;
    // Disarmed before the press, so an offer still open next frame gets a full new wait.
    choiceTimer = -1;
    const int pick = GetRuntime().GetRandom().Range(0, static_cast<int>(panel->Offer().size()));
    UI::PerkCard* card = panel->Card(static_cast<size_t>(pick));
    if (!card) return;
    // Pressed through the UI as a finger would, where there is one.
    if (auto* ui = GetRuntime().GetSystem<Engine::UiSystem>())
        ui->SimulateClick(card->Host());
    else if (Engine::Button* button = card->GetButton())
        button->Click();
}

void AutoplayController::HoldFireButton(bool held) {
    if (auto* sticks = controls.Get()) sticks->HoldFireButton(held);
}

THICKET_COMPONENT(AutoplayController)

}  // namespace Development::Bots
