#pragma once
#include <string>

#include "Perks/PerkName.h"

namespace Engine {
class SceneObject;
}

namespace Development::Perks {

// What a perk is applied to: the character's own object, its mounted weapon's object, or the
// object of every projectile in that weapon's pool.
enum class PerkTarget { Character, Weapon, Projectile };

// A lasting upgrade that knows how to apply itself to a target object and how to undo that.
// Perks are plain objects owned by a character's PerkManager; taking a perk twice applies the
// same object twice. A perk with a repository kind reads its availability and its strength once,
// in its constructor, so the values in force when its character is created hold for its match.
class Perk {
public:
    virtual ~Perk() = default;
    Perk(const Perk&) = delete;
    Perk& operator=(const Perk&) = delete;

    std::string Name;  // shown on the perk panel

    Perks::PerkName PerkName() const { return perkName; }
    // May be offered to the player; false unless the constructor asked the repository.
    bool IsAvailable() const { return isAvailable; }

    // The kind of object Apply and Remove expect, fixed by the base class.
    virtual PerkTarget Target() const = 0;
    // Both raise std::runtime_error with the base's message when the target is of the wrong kind.
    virtual void Apply(Engine::SceneObject* target) = 0;
    virtual void Remove(Engine::SceneObject* target) = 0;
    // One line for the perk card: the effect and its number ("+20 max health"); empty when the
    // perk has nothing to say.
    virtual std::string Description() const { return {}; }

    // A strength read as a float (finite) to an int: truncated toward zero, saturated at the int
    // range, so a remote value beyond it cannot wrap.
    static int TruncateToInt(float value);
    // a + b, saturated at the int range.
    static int SaturatingAdd(int a, int b);
    // Rounded to the nearest integer, halves to the even neighbour, saturated; NaN reads as 0.
    static int RoundToInt(float value);

protected:
    explicit Perk(std::string name) : Name(std::move(name)) {}

    // Reads IsAvailable from the availability repository (false without one).
    void SetAvailableState();
    // This perk's strength from the value repository (0 without one).
    float GetPerkValue() const;

    Perks::PerkName perkName = Perks::PerkName::IncreaseMaxHealth;  // 0 for perks without a kind

private:
    bool isAvailable = false;
};

}  // namespace Development::Perks
