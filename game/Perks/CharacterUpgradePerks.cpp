/*
 * Implements two perks that work by putting components on the character's object, one for ramming
 * damage and one that carries swords. Apply and Remove call CheckCharacter first: it throws on a
 * null target, which is why the lines after it may dereference `target`.
 */
#include <fmt/format.h>

#include "Character/Character.h"
#include "Perks/CollisionStrikePerk.h"
#include "Perks/SpinningSwordPerk.h"
#include "Perks/SwordBearer.h"
#include "Weapons/CollisionStrike.h"
#include "engine/core/Runtime.h"

namespace Development::Perks {

// ---- CollisionStrikePerk ----

void CollisionStrikePerk::Apply(Engine::SceneObject* target) {
    CheckCharacter(target, ApplyMessage);
    // Added without looking for an existing one, so two Apply calls leave two components; Remove
    // destroys the single one GetComponent returns.
    auto* strike = target->AddComponent<Weapons::CollisionStrike>();
    strike->BaseDamage = Damage;
    strike->Force = Force;
    strike->SetOwner(target);
}

void CollisionStrikePerk::Remove(Engine::SceneObject* target) {
    CheckCharacter(target, RemoveMessage);
    if (auto* strike = target->GetComponent<Weapons::CollisionStrike>()) target->GetRuntime()->Destroy(*strike);
}

std::string CollisionStrikePerk::Description() const { return fmt::format("ramming deals {}", Damage); }

// ---- SpinningSwordPerk ----

void SpinningSwordPerk::Apply(Engine::SceneObject* target) {
    CheckCharacter(target, ApplyMessage);
    auto* bearer = target->GetComponent<SwordBearer>();
    // One bearer serves all the swords: a second Apply reuses it and only adds a sword.
    if (!bearer) bearer = target->AddComponent<SwordBearer>();
    bearer->AddSword({Damage, Distance, RotationSpeed});
}

void SpinningSwordPerk::Remove(Engine::SceneObject* target) {
    CheckCharacter(target, RemoveMessage);
    // Takes no argument, so the bearer decides which sword goes; the bearer itself is not
    // destroyed here.
    if (auto* bearer = target->GetComponent<SwordBearer>()) bearer->RemoveSword();
}

std::string SpinningSwordPerk::Description() const { return fmt::format("+1 sword dealing {}", Damage); }

}  // namespace Development::Perks
