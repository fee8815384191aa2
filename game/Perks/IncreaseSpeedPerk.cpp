/*
 * Adds a fixed amount to the speed held by a character's PlayerController, and adds its negative
 * on removal.
 */
#include "Perks/IncreaseSpeedPerk.h"

#include <algorithm>
#include <cfloat>

#include <fmt/format.h>

#include "Character/Character.h"
#include "Character/PlayerController.h"

namespace Development::Perks {

IncreaseSpeedPerk::IncreaseSpeedPerk() : CharacterPerk("Increase Speed") {
    perkName = Perks::PerkName::IncreaseSpeed;
    SetAvailableState();
    Speed = GetPerkValue();
}

// Clamped to 0..FLT_MAX, so two huge strengths cannot make the speed infinite.
void IncreaseSpeedPerk::AddSpeed(Character::Character& character, float amount) {
    // The character's own reference is tried first and the component search covers the case where
    // it is not set. A character with no controller at all is left unchanged, without an error.
    auto* controller = character.PlayerController.Get();
    if (!controller) controller = character.GetComponent<Character::PlayerController>();
    if (!controller) return;
    // A speed of 5 with an amount of -8 gives 0, not -3.
    controller->SetSpeed(std::clamp(controller->GetSpeed() + amount, 0.0f, FLT_MAX));
}

void IncreaseSpeedPerk::Apply(Engine::SceneObject* target) { AddSpeed(CheckCharacter(target, ApplyMessage), Speed); }

void IncreaseSpeedPerk::Remove(Engine::SceneObject* target) { AddSpeed(CheckCharacter(target, RemoveMessage), -Speed); }

std::string IncreaseSpeedPerk::Description() const { return fmt::format("{:+g} run speed", Speed); }

}  // namespace Development::Perks
