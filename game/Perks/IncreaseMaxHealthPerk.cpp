/*
 * Raises a character's maximum health by a fixed number of points and scales its current health
 * along with it; removing only lowers the maximum and cuts off what exceeds it.
 */
#include "Perks/IncreaseMaxHealthPerk.h"

#include <climits>

#include <fmt/format.h>

#include "Character/Character.h"

namespace Development::Perks {

IncreaseMaxHealthPerk::IncreaseMaxHealthPerk() : CharacterPerk("Increase health") {
    perkName = Perks::PerkName::IncreaseMaxHealth;
    SetAvailableState();
    Health = TruncateToInt(GetPerkValue());
}

void IncreaseMaxHealthPerk::Apply(Engine::SceneObject* target) {
    Character::Character& character = CheckCharacter(target, ApplyMessage);
    // Both values are read before the maximum changes, because the fraction has to come from the
    // old pair.
    const int maximum = character.GetMaxHealth();
    const int health = character.GetHealth();
    character.SetMaxHealth(SaturatingAdd(maximum, Health));
    // Without a maximum yet (before the character's first frame) there is no fraction to keep.
    if (maximum <= 0) return;
    const float fraction = static_cast<float>(health) / static_cast<float>(maximum);
    // With 50 of 100 and Health 20, the fraction 0.5 of the new maximum 120 gives 60.
    character.SetHealth(RoundToInt(fraction * static_cast<float>(character.GetMaxHealth())));
}

void IncreaseMaxHealthPerk::Remove(Engine::SceneObject* target) {
    Character::Character& character = CheckCharacter(target, RemoveMessage);
    // INT_MIN has no positive counterpart in an int, so negating it would overflow; INT_MAX stands
    // in for it.
    character.SetMaxHealth(SaturatingAdd(character.GetMaxHealth(), Health == INT_MIN ? INT_MAX : -Health));
    if (character.GetHealth() > character.GetMaxHealth()) character.SetHealth(character.GetMaxHealth());
}

std::string IncreaseMaxHealthPerk::Description() const { return fmt::format("{:+} max health", Health); }

}  // namespace Development::Perks
