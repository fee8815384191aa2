/*
 * Carries a fighter through setup, damage, death and respawn, and turns a fresh clone into either
 * a bot or the player. Awake collects the sibling components that the other methods use, and Start
 * sets the starting health. Damage goes through SetHealth, so listeners hear of the change before
 * Die announces the death and deactivates the object; Respawn undoes this on the same object.
 * SetBotState gives a bot its navigation, input and brain, and gives the player a camera rig and
 * on-screen controls.
 */
#include "Character/Character.h"

#include <algorithm>

#include "Bots/BotController.h"
#include "Character/CameraFollow.h"
#include "Character/CharacterFx.h"
#include "Character/ImpactReceiver.h"
#include "Character/Invisibility.h"
#include "Character/JoystickPlayerController.h"
#include "Character/MockPlayerController.h"
#include "Character/PlayerController.h"
#include "Character/PlayerInfo.h"
#include "Character/ShootController.h"
#include "Character/Repositories/CharacterRepositories.h"
#include "Character/Score.h"
#include "Events/EventManager.h"
#include "Interface/IDamageable.h"
#include "Perks/BotPerkSelectionLogic.h"
#include "UI/CanvasAboveCharacter.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/render/CameraRig.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Canvas.h"

namespace Development::Character {

void Character::SetHealth(int newHealth) {
    const int previous = health;
    // Overkill stops at 0 and overhealing at the maximum: 30 health minus 45 damage gives 0, and
    // listeners receive (30, 0).
    health = std::clamp(newHealth, 0, maxHealth);
    OnHealthChanged.Invoke(previous, health);
}

void Character::SetMaxHealth(int newHealth) {
    const int previous = maxHealth;
    maxHealth = std::max(newHealth, BaseMaxHealth);
    OnMaxHealthChanged.Invoke(previous, maxHealth);
}

void Character::Awake() {
    Collider = GetComponent<Engine::Collider>();
    CanvasAboveCharacter = Host().GetComponentInChildren<UI::CanvasAboveCharacter>(true);
    Invisibility = GetComponent<Development::Character::Invisibility>();
    CharacterFx = GetComponent<Development::Character::CharacterFx>();
    PlayerInfo = GetComponent<Development::Character::PlayerInfo>();
    Score = GetComponent<Development::Character::Score>();
    ShootController = GetComponent<Development::Character::ShootController>();
    PlayerController = GetComponent<Development::Character::PlayerController>();
    // The list is rebuilt rather than extended, so a renderer is not held twice.
    Renderers.clear();
    for (auto* r : Host().GetComponentsInChildren<Engine::MeshRenderer>(true)) Renderers.emplace_back(r);
    ImmunityList.clear();
}

void Character::Start() {
    const int previous = maxHealth;
    // The maximum has to be set before SetHealth: it starts at 0, and clamping against that would
    // leave the character with no health. A maximum set before Start is overwritten here.
    maxHealth = BaseMaxHealth;
    OnMaxHealthChanged.Invoke(previous, maxHealth);
    SetHealth(BaseMaxHealth);
    IsDead = false;
    Host().AddComponent<ImpactReceiver>();
    LeaveType = "normal";
    // Kept for the shop and future use; nothing in a match acts on them.
    if (auto* fire = Repositories::CharacterFireImmunityRepository::Instance())
        HaveFireImmunity = fire->GetCharacterFireImmunity(*this);
    if (auto* poison = Repositories::CharacterPoisonImmunityRepository::Instance())
        HavePoisonImmunity = poison->GetCharacterPoisonImmunity(*this);
}

void Character::Update() {
    if (!IsPlayer || IsDead) return;
    const float dt = GetRuntime().GetTime().DeltaTime();
    Lifetime += dt;
    // Hidden time is counted within Lifetime, not beside it: 3 seconds in the open and 2 in hiding
    // give 5 and 2. Both timers stop at death and go on after a respawn, which does not reset
    // them.
    if (!IsVisible()) InHideAreaTime += dt;
}

bool Character::IsVisible() const {
    const Development::Character::Invisibility* hiding = Invisibility.Get();
    return !hiding || hiding->IsVisible;
}

void Character::TakeDamage(Interface::IDamageable* damageable) {
    // A dead character ignores further hits, so one death is not announced twice.
    if (IsDead || !damageable) return;
    const int damage = damageable->GetDamage();  // read once: it may roll a critical hit
    SetHealth(health - damage);
    if (health <= 0) Die(damageable);
}

void Character::Die(Interface::IDamageable* damageable) {
    // Set before the event, so a listener that deals damage in response cannot start a second
    // death.
    IsDead = true;
    // Every listener runs while the character is still active and in place.
    Events::EventManager::OnCharacterDead.Invoke(this, damageable);
    if (CanvasAboveCharacter) CanvasAboveCharacter->SetCanvasState(false);
    SetActive(false);
}

bool Character::HasImmunity(Weapons::DamageType type) const {
    return std::find(ImmunityList.begin(), ImmunityList.end(), type) != ImmunityList.end();
}

void Character::AddImmunity(Weapons::DamageType type) {
    // Immunities are not counted: after two adds, a single RemoveImmunity ends the protection.
    if (!HasImmunity(type)) ImmunityList.push_back(type);
}

void Character::RemoveImmunity(Weapons::DamageType type) { std::erase(ImmunityList, type); }

void Character::SetActive(bool state) {
    Host().SetActive(state);
    // The panel no longer sits among the character's children, so it has to be switched separately
    // from the host.
    if (CanvasAboveCharacter) CanvasAboveCharacter->SetCanvasState(state);
}

void Character::SetRendererState(bool state) {
    for (auto& r : Renderers)
        if (r) r->SetEnabled(state);
    if (CanvasAboveCharacter) CanvasAboveCharacter->SetCanvasState(state);
}

void Character::Respawn(Engine::Vector3 position) {
    // Refills to the current maximum, so a maximum raised during the match survives death.
    SetHealth(maxHealth);
    IsDead = false;
    // Moved while still inactive, so the character does not reappear for a moment where it died.
    Host().SetPosition(position);
    SetActive(true);
    // Comes last, so listeners find the character alive, active and at its new position.
    Events::EventManager::OnPlayerSpawned.Invoke(this);
}

void Character::SetBotState(bool state, Bots::BotDifficulty difficulty) {
    // Written before the components below are added, so they can already tell a bot from the
    // player.
    IsPlayer = !state;
    if (state) {
        Host().AddComponent<Engine::NavMeshAgent>();
        // Hands itself to the shoot controller and announces itself on construction.
        auto input = std::make_unique<MockPlayerController>(Host());
        if (PlayerController) PlayerController->SetPlayerController(std::move(input));
        // The brain finds the agent and the input holder when it is created; its states are
        // made at its first frame, by this difficulty.
        Host().AddComponent<Bots::BotController>()->BotDifficulty = difficulty;
        // After the starting level is set (Score, on creation), so only real level-ups reach it.
        Host().AddComponent<Perks::BotPerkSelectionLogic>();
        // A bot gets neither a camera nor on-screen controls.
        return;
    }
    // Done before the controls are checked, so a player without a CanvasPrefab still has a camera.
    SpawnCamera(Host().Position(), Host());
    if (!CanvasPrefab) {
        Engine::Debug::LogWarning("Character '" + Host().Name() + "': no CanvasPrefab, the player has no controls");
        return;
    }
    Engine::SceneObject& controls = GetRuntime().Instantiate(*CanvasPrefab, &Host());
    Canvas = controls.GetComponentInChildren<Engine::Canvas>(true);
    auto* sticks = controls.GetComponentInChildren<JoystickPlayerController>(true);
    if (!sticks) {
        Engine::Debug::LogWarning("Character '" + Host().Name() + "': the controls have no JoystickPlayerController");
        return;
    }
    // Passed as a plain pointer because the sticks belong to the cloned controls object; the bot's
    // input above is handed over as a unique_ptr instead.
    if (PlayerController) PlayerController->SetPlayerController(static_cast<IPlayerController*>(sticks));
    if (ShootController) ShootController->SetPlayerController(sticks);
}

void Character::SpawnCamera(Engine::Vector3 spawnPoint, Engine::SceneObject& followed) {
    // The lookup by clone name is what lets a second call reuse the rig, so the name must match
    // what Instantiate gives the clone.
    Engine::SceneObject* rig = GetRuntime().Find(CameraRigCloneName);
    if (!rig) {
        const Engine::SceneObject* rigTemplate = GetRuntime().Resources().LoadTemplate(CameraRigResource);
        if (!rigTemplate) {
            Engine::Debug::LogWarning(std::string("no camera rig template '") + CameraRigResource + "'");
            return;
        }
        rig = &GetRuntime().Instantiate(*rigTemplate, spawnPoint, Engine::Quaternion::Identity());
        // The clone is created with the identity rotation, so the template's viewing angle has to
        // be copied onto it.
        rig->SetRotation(rigTemplate->Rotation());
    }
    auto* cameraRig = rig->GetComponent<Engine::CameraRig>();
    if (PlayerController) PlayerController->SetCameraController(cameraRig);
    // Runs for a reused rig too, which moves it over to the new character.
    if (auto* follow = rig->GetComponent<CameraFollow>()) follow->SetTarget(&followed);
    // The engine rig's own follow is off in the template: CameraFollow moves the rig.
    if (cameraRig) cameraRig->Anchor = Engine::Ref<Engine::SceneObject>(&followed);
}

THICKET_COMPONENT(Character)

}  // namespace Development::Character
