/*
 * Builds a small live match for the bot tests and puts characters, obstacles and pickups into it.
 * The constructor sets up the systems, the room and the managers in a fixed order, and the helpers
 * then add objects to that one runtime. Characters join the room's list, while aid kits and gems
 * go through the pickup manager or its event. Ready() comes after the boxes that should shape the
 * navigation mesh, because it builds the mesh from what stands at that moment.
 */
#include "BotFixture.h"

#include "Character/ICharacterRepository.h"
#include "Character/PlayerController.h"
#include "Events/EventManager.h"
#include "Character/ShootController.h"
#include "Managers/GameManager.h"
#include "Managers/IDataManager.h"
#include "Managers/PickupManager.h"
#include "Pickups/AidKit.h"
#include "Pickups/ScoreGemPickup.h"
#include "Room/ISpawnManager.h"
#include "Room/RoomManager.h"
#include "Weapons/Weapon.h"
#include "Weapons/IWeaponRepository.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/PreferenceStore.h"

namespace Testing {

using namespace Development;

BotWorld::BotWorld() {
    store = &t.runtime.AddSystem<Engine::PreferenceStore>(folder.Path());
    t.runtime.AddSystem<Engine::PhysicsWorld>(t.runtime);
    navigation = &t.runtime.AddSystem<Engine::NavigationSystem>(t.runtime);
    t.runtime.Instantiate(t.runtime.Resources().RequireTemplate("Balance\\Repositories"));
    // Made before the game manager, the room manager has no catalogue to spawn from.
    rooms = t.runtime.CreateObject("Match").AddComponent<Room::RoomManager>();
    rooms->NumberOfBots = 0;
    game = t.runtime.CreateObject("GameManager").AddComponent<Managers::GameManager>();
    game->EnableBotMove = false;
    game->EnableBotAttack = false;
    pickups = t.runtime.Instantiate(t.runtime.Resources().RequireTemplate("Managers\\Pickups")).GetComponent<Managers::PickupManager>();
    // Centred at -0.5 and 1 high, the ground has its top at y = 0, where characters are placed; 40
    // wide, it reaches from -20 to 20.
    Box({0, -0.5f, 0}, {40, 1, 40}, "Ground");
}

Engine::SceneObject& BotWorld::Box(Engine::Vector3 center, Engine::Vector3 size, const char* layer) {
    Engine::SceneObject& box = t.runtime.CreateObject("Box");
    box.SetLayer(t.runtime.GetLayers().NameToLayer(layer));
    box.SetPosition(center);
    box.AddComponent<Engine::BoxCollider>()->SetSize(size);
    return box;
}

Fighter* BotWorld::MakeCharacter(const std::string& name, Engine::Vector3 position, bool bot, Bots::BotDifficulty difficulty,
                                 const char* weapon) {
    // The movement controller is part of the character before it is made, as in the game's own
    // templates: the shooting controller finds it when it is created and turns the character to aim.
    Engine::SceneObject& bob = t.runtime.Resources().RequireTemplate("Characters\\Bob");
    // This changes the shared template, so only the first call adds the component and later calls
    // find it there.
    if (!bob.GetComponent<Character::PlayerController>()) bob.AddComponent<Character::PlayerController>();
    Engine::SceneObject& o = t.runtime.Instantiate(bob, position, Engine::Quaternion::Identity());
    o.SetName(name);
    auto* character = o.GetComponent<Fighter>();
    character->PlayerController = Engine::Ref<Character::PlayerController>(o.GetComponent<Character::PlayerController>());
    // Without a weapon name the shooter stays as the template made it.
    if (weapon && character->ShootController)
        character->ShootController->SetWeapon(t.runtime.Resources().RequireTemplate(weapon).GetComponent<Weapons::Weapon>());
    if (bot)
        character->SetBotState(true, difficulty);
    else
        character->IsPlayer = true;
    // Tests that compute the expected enemy walk this list.
    rooms->Characters.emplace_back(character);
    return character;
}

Engine::SceneObject& BotWorld::AidKitAt(Engine::Vector3 position) {
    Engine::SceneObject& corpse = t.runtime.CreateObject("Corpse");
    corpse.SetPosition(position);
    auto* fallen = corpse.AddComponent<Fighter>();
    fallen->Name = "Bob";  // a name the repositories know
    // The kit is made by reporting a death, so a throwaway character has to stand at the wanted
    // position first.
    pickups->OnPlayerDead(fallen, nullptr);  // its chance is 1
    t.runtime.Destroy(corpse);
    // The kit just dropped is the last in the registry's list.
    return pickups->AidKits().back()->Host();
}

Pickups::ScoreGemPickup* BotWorld::GemAt(Engine::Vector3 position) {
    Engine::SceneObject& gem =
        t.runtime.Instantiate(t.runtime.Resources().RequireTemplate("Pickups\\ScoreGem"), position, Engine::Quaternion::Identity());
    auto* pickup = gem.GetComponent<Pickups::ScoreGemPickup>();
    Events::EventManager::ScoreGemSpawned.Invoke(pickup);  // the registry has looked already
    return pickup;
}

void BotWorld::Ready() {
    navigation->Rebuild();
    t.Frames(1);
}

// Only for characters made with `bot` true: the controller is dereferenced unchecked.
Bots::BotController& BotWorld::Brain(Fighter* bot) { return *bot->Host().GetComponent<Bots::BotController>(); }

// Needs a character whose controller holds a MockPlayerController; the cast gives null for any
// other type.
Character::MockPlayerController& BotWorld::Input(Fighter* bot) {
    return *dynamic_cast<Character::MockPlayerController*>(bot->PlayerController->GetPlayerController());
}

}  // namespace Testing
