#pragma once
#include "Perks/Perk.h"

namespace Development::Character {
class Character;
}

namespace Development::Perks {

// A perk for an object with a Character. Apply and Remove here only check the target; a concrete perk
// checks through CheckCharacter first, which hands it the component to work on.
class CharacterPerk : public Perk {
public:
    static constexpr const char* ApplyMessage =
        "You're trying to apply the character's perk to the non-character game object.";
    static constexpr const char* RemoveMessage =
        "You're trying to remove the character's perk on the non-character game object.";

    PerkTarget Target() const override { return PerkTarget::Character; }
    void Apply(Engine::SceneObject* target) override { CheckCharacter(target, ApplyMessage); }
    void Remove(Engine::SceneObject* target) override { CheckCharacter(target, RemoveMessage); }

protected:
    using Perk::Perk;
    // The target's Character; throws std::runtime_error with `message` when it has none.
    static Development::Character::Character& CheckCharacter(Engine::SceneObject* target, const char* message);
};

}  // namespace Development::Perks
