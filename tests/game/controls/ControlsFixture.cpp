/*
 * Builds the world, fighters, inputs and weapons that the control tests drive. The constructor
 * adds physics, animation sets, repositories and a room manager, then runs one frame so that these
 * are up before any fighter exists. SpawnCharacter clones a fighter, MakeBot or MakePlayer gives
 * it an input, and Arm mounts a weapon through its shoot controller. StartMatch comes last, since
 * it announces just the fighters that exist when it is called.
 */
#include "ControlsFixture.h"

#include "Character/AimLine.h"
#include "Character/CharacterAnimationController.h"
#include "Character/Invisibility.h"
#include "Character/PlayerInfo.h"
#include "Character/Score.h"
#include "Events/EventManager.h"
#include "Room/ISpawnManager.h"
#include "Room/RoomManager.h"
#include "engine/physics/CharacterController.h"
#include "engine/render/AnimationLibrary.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/GroundProjector.h"

namespace Testing {

using namespace Development;

ControlsWorld::ControlsWorld() {
    world = &t.runtime.AddSystem<Engine::PhysicsWorld>(t.runtime);
    // The project's own animation sets, so a weapon's set can be checked by name.
    Engine::AnimationLibrary::Of(t.runtime).LoadFile(THICKET_SOURCE_DATA_DIR "/ProjectSettings/Animations.json");
    t.runtime.Instantiate(t.runtime.Resources().RequireTemplate("Balance\\Repositories"));
    rooms = t.runtime.CreateObject("RoomManager").AddComponent<Room::RoomManager>();
    // Set before the manager's first frame below, so it starts with zero bots.
    rooms->NumberOfBots = 0;
    t.Frames(1);
}

Fighter* ControlsWorld::SpawnCharacter(const std::string& name, Engine::Vector3 position) {
    // Built on the first call and cloned from then on; gtest makes a new fixture for each test, so
    // no template outlives its test.
    if (!fighterTemplate) {
        fighterTemplate = std::make_unique<Engine::SceneObject>("Fighter");
        Engine::SceneObject& o = *fighterTemplate;
        o.SetTag("Player");
        o.SetLayer(t.runtime.GetLayers().NameToLayer("Player"));
        auto slot = std::make_unique<Engine::SceneObject>("WeaponSlot");
        slot->SetLocalPosition({0.3f, 1.2f, 0.4f});
        // Taken before the move empties the unique_ptr; the shoot controller below needs the
        // object after the template has adopted it.
        Engine::SceneObject* slotObject = slot.get();
        o.AdoptChild(std::move(slot));
        // The aim fan on the ground, as the character templates carry it.
        auto aim = std::make_unique<Engine::SceneObject>("AimLine");
        auto* fan = aim->AddComponent<Engine::GroundProjector>();
        fan->Shape = Engine::ProjectorShape::AimFan;
        fan->AspectRatio = 0.12f;
        aim->SetLocalPosition({0, 0.1f, 0});
        aim->AddComponent<Character::AimLine>()->aimLine = Engine::Ref<Engine::GroundProjector>(fan);
        o.AdoptChild(std::move(aim));
        auto* mover = o.AddComponent<Engine::CharacterController>();
        mover->SetRadius(0.45f);
        mover->SetHeight(1.8f);
        mover->SetCenter({0, 0.9f, 0});
        o.AddComponent<Fighter>()->Name = "Bob";  // a name the repositories know
        o.AddComponent<Character::PlayerInfo>();
        o.AddComponent<Character::Score>();
        o.AddComponent<Character::Invisibility>();
        o.AddComponent<Engine::Animator>()->OverrideSet = "MachineGun";
        o.AddComponent<Character::CharacterAnimationController>();
        o.AddComponent<Character::ShootController>()->WeaponSlot = Engine::Ref<Engine::SceneObject>(slotObject);
        o.AddComponent<Character::PlayerController>();
    }
    Engine::SceneObject& clone = t.runtime.Instantiate(*fighterTemplate, position, Engine::Quaternion::Identity());
    clone.SetName(name);
    return clone.GetComponent<Fighter>();
}

Character::MockPlayerController* ControlsWorld::MakeBot(Fighter* character) {
    character->IsPlayer = false;
    // Made for the character, it hands itself to the shoot controller and announces itself.
    auto holder = std::make_unique<Character::MockPlayerController>(character->Host());
    // Read before ownership moves to the movement controller; the caller gets a borrowed pointer
    // and must not delete it.
    Character::MockPlayerController* input = holder.get();
    character->PlayerController->SetPlayerController(std::move(holder));
    return input;
}

// Yaw turns the rig and pitch tilts only its child camera. Both controllers keep working from the
// caller's input, so it has to outlive the character's use of it.
Engine::CameraRig* ControlsWorld::MakePlayer(Fighter* character, HandInput& input, float yaw, float pitch) {
    character->IsPlayer = true;
    Engine::SceneObject& rigObject = t.runtime.CreateObject("Rig");
    rigObject.SetEulerAngles({0, yaw, 0});
    Engine::SceneObject& cameraObject = t.runtime.CreateObject("Camera", &rigObject);
    cameraObject.SetLocalEulerAngles({pitch, 0, 0});
    cameraObject.AddComponent<Engine::Camera>();
    auto* rig = rigObject.AddComponent<Engine::CameraRig>();
    character->PlayerController->SetPlayerController(&input);
    character->PlayerController->SetCameraController(rig);
    character->ShootController->SetPlayerController(&input);
    return rig;
}

Weapons::ProjectileWeapon* ControlsWorld::Arm(Fighter* character, const std::string& weaponTemplate) {
    // This is the template's own component. The result is read back from the shoot controller, so
    // tests change the mounted weapon; it is null if that is no projectile weapon.
    auto* weapon = t.runtime.Resources().RequireTemplate(weaponTemplate).GetComponent<Weapons::ProjectileWeapon>();
    character->ShootController->SetWeapon(weapon);
    return dynamic_cast<Weapons::ProjectileWeapon*>(character->ShootController->Weapon.Get());
}

void ControlsWorld::StartMatch() {
    // All fighters are announced before the match starts, so whoever reacts to the start has
    // already heard of each one.
    for (auto* c : t.runtime.FindObjectsOfType<Fighter>()) Events::EventManager::OnPlayerSpawned.Invoke(c);
    Events::EventManager::OnMatchStarted.Invoke(nullptr);
}

}  // namespace Testing
