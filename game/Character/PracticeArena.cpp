/*
 * Runs a practice scene without a match room. Start loads the weapons, turns the characters
 * already present into dummies, spawns and arms the player, then announces everybody and starts
 * the match a frame later. Afterwards number keys swap the player's weapon, and any death of a
 * character in the homes list leads to a delayed respawn at its recorded place.
 */
#include "Character/PracticeArena.h"

#include <array>
#include <string_view>

#include "Character/Character.h"
#include "Character/PlayerInfo.h"
#include "Character/ShootController.h"
#include "Events/EventManager.h"
#include "UI/PlayerCanvas.h"
#include "Weapons/Weapon.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/core/Runtime.h"
#include "engine/input/InputSystem.h"

namespace Development::Character {

namespace {
// Position in the array is the weapon index: key "1" arms weapon 0.
constexpr std::array<std::string_view, 9> NumberKeys{"1", "2", "3", "4", "5", "6", "7", "8", "9"};
}

// Appends only the templates that load and carry a weapon, so a skipped path shifts the later
// ones: if the second of three paths fails, key "2" arms the third.
void PracticeArena::LoadWeapons(const std::vector<std::string>& paths) {
    for (const std::string& path : paths)
        if (Engine::SceneObject* weapon = GetRuntime().Resources().LoadTemplate(path);
            weapon && weapon->GetComponent<Weapons::Weapon>())
            weaponTemplates.push_back(weapon);
}

void PracticeArena::Start() {
    LoadWeapons(Weapons);
    // The fallback list is used only when not one of the main weapons loaded; the two are never
    // mixed.
    if (weaponTemplates.empty()) LoadWeapons(FallbackWeapons);
    if (weaponTemplates.empty()) Engine::Debug::LogWarning("practice arena: none of its weapons could be loaded");

    // The dummies: every character already in the scene.
    for (Character* dummy : GetRuntime().FindObjectsOfType<Character>()) {
        dummy->IsPlayer = false;
        if (dummy->PlayerInfo && dummy->PlayerInfo->Name.empty()) dummy->PlayerInfo->Name = "Dummy";
        // The starting position doubles as the respawn point. This loop runs before the player is
        // spawned, so the player is not taken for a dummy.
        homes.emplace_back(Engine::Ref<Character>(dummy), dummy->Host().Position());
    }

    const Engine::SceneObject* playerTemplate = GetRuntime().Resources().LoadTemplate(PlayerCharacter);
    Character* spawned = nullptr;
    if (playerTemplate) {
        Engine::SceneObject& clone = GetRuntime().Instantiate(*playerTemplate, PlayerPosition, Engine::Quaternion::Identity());
        spawned = clone.GetComponent<Character>();
    }
    if (!spawned) {
        Engine::Debug::LogWarning("practice arena: no player character at '" + PlayerCharacter + "'");
    } else {
        // Has to be set before Arm, which finds the character through this reference.
        player = Engine::Ref<Character>(spawned);
        spawned->SetBotState(false, Bots::BotDifficulty::Easy);
        if (spawned->PlayerInfo) spawned->PlayerInfo->Name = "Player";
        homes.emplace_back(player, PlayerPosition);
        Arm(0);
    }

    Events::EventManager::OnCharacterDead.AddListener({this, &PracticeArena::OnCharacterDead});
    // Lets OnDestroy skip the removal when Start never got as far as subscribing.
    listening = true;
    // As the match room does: everybody is announced, and the match starts in a later frame.
    if (spawned) Events::EventManager::OnPlayerSpawned.Invoke(spawned);
    for (auto& [dummy, home] : homes)
        if (dummy && dummy.Get() != spawned) Events::EventManager::OnPlayerSpawned.Invoke(dummy.Get());
    StartRoutine(StartMatchNextFrame());
}

void PracticeArena::OnDestroy() {
    if (listening) Events::EventManager::OnCharacterDead.RemoveListener({this, &PracticeArena::OnCharacterDead});
}

Engine::Routine PracticeArena::StartMatchNextFrame() {
    // Waiting a frame lets the characters announced in Start be dealt with before the match start
    // is sent.
    co_await Engine::NextFrame();
    // There is no room in the practice arena.
    Events::EventManager::OnMatchStarted.Invoke(nullptr);
}

void PracticeArena::Arm(size_t index) {
    Character* character = player.Get();
    // An index past the loaded weapons does nothing, which also covers Arm(0) with an empty list.
    if (!character || !character->ShootController || index >= weaponTemplates.size()) return;
    character->ShootController->SetWeapon(weaponTemplates[index]->GetComponent<Weapons::Weapon>());
}

void PracticeArena::Update() {
    const auto* input = GetRuntime().GetSystem<Engine::InputSystem>();
    if (!input) return;
    // While a perk is on offer the number keys take its cards instead.
    if (!playerCanvas && player && player->Canvas)
        playerCanvas = Engine::Ref<UI::PlayerCanvas>(player->Canvas->GetComponent<UI::PlayerCanvas>());
    // The canvas reference is looked up until found and then kept. While there is none, the number
    // keys go to the weapons.
    if (playerCanvas && playerCanvas->HoldsNumberKeys()) return;
    // Stops at the shorter of the two lists: with 3 weapons only keys 1 to 3 respond, and a tenth
    // weapon has no key.
    for (size_t i = 0; i < NumberKeys.size() && i < weaponTemplates.size(); ++i)
        if (input->GetKeyDown(NumberKeys[i])) Arm(i);
}

void PracticeArena::OnCharacterDead(Character* dead, Interface::IDamageable*) {
    for (auto& [character, home] : homes) {
        if (character.Get() != dead) continue;
        const Engine::Vector3 position = home;
        // The callback runs after this function has returned, so it captures copies rather than
        // references into the list. The copied reference also lets it notice a character destroyed
        // during the delay and skip the respawn.
        Engine::Ref<Character> fallen = character;
        CallAfter(RespawnDelay, [fallen, position] {
            if (Character* c = fallen.Get()) c->Respawn(position);
        });
        return;
    }
}

THICKET_COMPONENT(PracticeArena)

}  // namespace Development::Character
