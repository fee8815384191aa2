#pragma once
#include <memory>
#include <vector>

#include "Perks/Perk.h"
#include "engine/core/SceneObject.h"

namespace Development::Interface {
class IDamageable;
}

namespace Development::Character {

class Character;

// The perks of one character: builds the ones that can be offered when the character is
// created, draws offers, and records and applies the perks it takes. Perks stay for the whole
// match, through deaths and respawns.
class PerkManager : public Engine::Component {
public:
    using PerkList = std::vector<std::unique_ptr<Development::Perks::Perk>>;

    // Taken so far, in order; the same perk may appear more than once. The entries point into
    // Perks(), which lives as long as this component.
    std::vector<Development::Perks::Perk*> SelectedPerks;

    ~PerkManager() override;

    // The perks that can be offered, fixed at creation.
    const PerkList& Perks() const { return perks; }

    // Up to `amount` perks, all of different classes, drawn uniformly from the available ones
    // not yet drawn (one draw of the engine's generator per perk). Earlier choices do not count.
    std::vector<Development::Perks::Perk*> GetRandomPerks(int amount);
    // Records a taken perk; the player's choice is reported to analytics.
    void AddPerk(Development::Perks::Perk& perk);
    // Takes a perk: records it, then applies it to its target. The one way a choice is made,
    // by the perk panel and by bots alike.
    void TakePerk(Development::Perks::Perk& perk);
    // Undoes every selected perk, the last first, and empties the list.
    void RemovePerks();

    void Awake() override;
    void OnDestroy() override;

private:
    void InitPerks();
    // Calls `apply` on every object the perk works on: the character's own object, its mounted
    // weapon's object, or the object of every projectile in that weapon's pool (none when the
    // weapon is not a projectile weapon).
    template <class F>
    void ForEachTarget(const Development::Perks::Perk& perk, F&& apply);
    void OnCharacterDead(Character* character, Interface::IDamageable* damageable);

    PerkList perks;
    Engine::Ref<Character> character;
};

}  // namespace Development::Character
