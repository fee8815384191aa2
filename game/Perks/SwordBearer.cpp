/*
 * Keeps a character's swords in two forms: the taken list, which holds their settings, and the
 * live clones, which are searched for in the scene by owner whenever they are needed. Adding a
 * sword records it, clones it and spreads the whole ring again; a respawn rebuilds the clones from
 * the list. Awake and OnDestroy pair the subscription, since the spawn event is shared by all
 * bearers.
 */
#include "Perks/SwordBearer.h"

#include "Character/Character.h"
#include "Events/EventManager.h"
#include "Perks/SpinningSwordPerk.h"
#include "Weapons/SpinningSword.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/math/Quaternion.h"

namespace Development::Perks {

void SwordBearer::Awake() { Events::EventManager::OnPlayerSpawned.AddListener({this, &SwordBearer::OnPlayerSpawned}); }

void SwordBearer::OnDestroy() { Events::EventManager::OnPlayerSpawned.RemoveListener({this, &SwordBearer::OnPlayerSpawned}); }

void SwordBearer::AddSword(const Sword& sword) {
    taken.push_back(sword);
    Spawn(sword);
    Spread();
}

void SwordBearer::RemoveSword() {
    if (taken.empty()) return;
    // The record goes even when no clone is alive, so a removal while the character is dead brings
    // one sword fewer back at the respawn.
    taken.pop_back();
    const auto swords = Swords();
    if (!swords.empty()) GetRuntime().Destroy(swords.back()->Host());
}

void SwordBearer::Spawn(const Sword& sword) {
    const Engine::SceneObject* prefab = GetRuntime().Resources().LoadTemplate(SpinningSwordPerk::SwordResource);
    if (!prefab) {
        Engine::Debug::LogWarning(std::string("no sword template '") + SpinningSwordPerk::SwordResource + "'");
        return;
    }
    // Far below the arena until its first orbit step places it.
    Engine::SceneObject& clone = GetRuntime().Instantiate(*prefab, Engine::Vector3{0, -1000, 0}, Engine::Quaternion::Identity());
    auto* blade = clone.GetComponent<Weapons::SpinningSword>();
    if (!blade) return;
    // Swords finds the bearer's blades by this owner; without it Spread would pass the clone over.
    blade->SetOwner(&Host());
    blade->BaseDamage = sword.damage;
    blade->Distance = sword.distance;
    blade->RotationSpeed = sword.rotationSpeed;
}

std::vector<Weapons::SpinningSword*> SwordBearer::Swords() const {
    std::vector<Weapons::SpinningSword*> mine;
    for (Weapons::SpinningSword* s : GetRuntime().FindObjectsOfType<Weapons::SpinningSword>())
        if (s->GetOwner() == &Host() && !s->Host().IsDestroyed()) mine.push_back(s);
    return mine;
}

// Sword i of n points 360 / n x i degrees round from straight ahead.
void SwordBearer::Spread() {
    const auto swords = Swords();
    // Three swords give a step of 120, so they stand at 0, 120 and 240 degrees. With none the step
    // is 0, which avoids dividing by zero.
    const float step = swords.empty() ? 0.0f : 360.0f / static_cast<float>(swords.size());
    for (size_t i = 0; i < swords.size(); ++i)
        swords[i]->RotationVector = Engine::Quaternion::AngleAxis(step * static_cast<float>(i), Engine::Vector3::Up()) *
                                    Engine::Vector3{0, 0, 1};
}

void SwordBearer::OnPlayerSpawned(Character::Character* character) {
    if (!character || &character->Host() != &Host()) return;
    // The swords went with the death; bring back every one taken.
    if (!Swords().empty()) return;
    for (const Sword& sword : taken) Spawn(sword);
    Spread();
}

THICKET_COMPONENT(SwordBearer)

}  // namespace Development::Perks
