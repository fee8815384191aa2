#include "Character/Character.h"

#include <algorithm>

#include "Character/PlayerInfo.h"
#include "Character/Score.h"
#include "Events/EventManager.h"
#include "Interface/IDamageable.h"
#include "engine/core/Runtime.h"

namespace Development::Character {

void Character::SetHealth(int newHealth) {
    const int previous = health;
    health = std::clamp(newHealth, 0, maxHealth);
    OnHealthChanged.Invoke(previous, health);
}

void Character::SetMaxHealth(int newHealth) {
    const int previous = maxHealth;
    maxHealth = std::max(newHealth, BaseMaxHealth);
    OnMaxHealthChanged.Invoke(previous, maxHealth);
}

void Character::Awake() {
    PlayerInfo = GetComponent<Development::Character::PlayerInfo>();
    Score = GetComponent<Development::Character::Score>();
    ImmunityList.clear();
}

void Character::Start() {
    const int previous = maxHealth;
    maxHealth = BaseMaxHealth;
    OnMaxHealthChanged.Invoke(previous, maxHealth);
    SetHealth(BaseMaxHealth);
    IsDead = false;
    LeaveType = "normal";
}

void Character::Update() {
    if (!IsPlayer || IsDead) return;
    Lifetime += GetRuntime().GetTime().DeltaTime();
}

void Character::TakeDamage(Interface::IDamageable* damageable) {
    if (IsDead || !damageable) return;
    const int damage = damageable->GetDamage();  // read once: it may roll a critical hit
    SetHealth(health - damage);
    if (health <= 0) Die(damageable);
}

void Character::Die(Interface::IDamageable* damageable) {
    IsDead = true;
    // Every listener runs while the character is still active and in place.
    Events::EventManager::OnCharacterDead.Invoke(this, damageable);
    SetActive(false);
}

bool Character::HasImmunity(Weapons::DamageType type) const {
    return std::find(ImmunityList.begin(), ImmunityList.end(), type) != ImmunityList.end();
}

void Character::AddImmunity(Weapons::DamageType type) {
    if (!HasImmunity(type)) ImmunityList.push_back(type);
}

void Character::RemoveImmunity(Weapons::DamageType type) { std::erase(ImmunityList, type); }

void Character::SetActive(bool state) { Host().SetActive(state); }

void Character::Respawn(Engine::Vector3 position) {
    SetHealth(maxHealth);
    IsDead = false;
    Host().SetPosition(position);
    SetActive(true);
    Events::EventManager::OnPlayerSpawned.Invoke(this);
}

THICKET_COMPONENT(Character)

}  // namespace Development::Character
