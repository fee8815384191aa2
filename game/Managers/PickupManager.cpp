/*
 * Keeps the lists of aid kits and collectable gems current by listening to the shared event hub.
 * Awake takes the gems already active in the scene and then follows spawns and pick-ups, while a
 * character's death may add a kit. OnDestroy removes the same three listeners, so the hub does not
 * go on calling a destroyed manager.
 */
#include "Managers/PickupManager.h"

#include <algorithm>

#include "Character/Character.h"
#include "Events/EventManager.h"
#include "Pickups/AidKit.h"
#include "Pickups/ScoreGemPickup.h"
#include "engine/core/Runtime.h"

namespace Development::Managers {

using Events::EventManager;

void PickupManager::Awake() {
    aidKits.clear();
    EventManager::OnCharacterDead.AddListener({this, &PickupManager::OnPlayerDead});
    scoreGems.clear();
    for (Pickups::ScoreGemPickup* gem : GetRuntime().FindObjectsOfType<Pickups::ScoreGemPickup>())
        if (gem->IsActive) scoreGems.emplace_back(gem);
    EventManager::ScoreGemPickedUp.AddListener({this, &PickupManager::OnGemPickedUp});
    EventManager::ScoreGemSpawned.AddListener({this, &PickupManager::OnGemSpawned});
}

void PickupManager::OnDestroy() {
    EventManager::OnCharacterDead.RemoveListener({this, &PickupManager::OnPlayerDead});
    EventManager::ScoreGemPickedUp.RemoveListener({this, &PickupManager::OnGemPickedUp});
    EventManager::ScoreGemSpawned.RemoveListener({this, &PickupManager::OnGemSpawned});
}

void PickupManager::OnPlayerDead(Character::Character* character, Interface::IDamageable*) {
    if (!character) return;
    Engine::Runtime& runtime = GetRuntime();
    // With the chance at 0.3, a draw of 0.25 drops a kit and 0.5 does not. The draw comes before
    // the prefab check, so a missing prefab does not change how many random numbers a death uses.
    if (runtime.GetRandom().Value() > AidKitChance || !aidKitPrefab) return;
    const Engine::SceneObject& prefab = aidKitPrefab->Host();
    Engine::SceneObject& kit =
        runtime.Instantiate(prefab, character->Host().Position() + Engine::Vector3{0.0f, 0.2f, 0.0f}, prefab.Rotation());
    if (auto* aidKit = kit.GetComponent<Pickups::AidKit>()) aidKits.emplace_back(aidKit);
}

void PickupManager::OnGemPickedUp(Pickups::ScoreGemPickup* gem, Character::Score*) {
    std::erase_if(scoreGems, [gem](const auto& g) { return g.Get() == gem; });
}

void PickupManager::OnGemSpawned(Pickups::ScoreGemPickup* gem) {
    if (gem) scoreGems.emplace_back(gem);
}

THICKET_COMPONENT(PickupManager)

}  // namespace Development::Managers
