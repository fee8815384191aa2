#pragma once
#include "Perks/CharacterPerk.h"

namespace Development::Perks {

// A sword circles the character; each time the perk is taken adds one more, spread evenly.
// The swords go with a death and come back, as many as before, when the character respawns.
class SpinningSwordPerk : public CharacterPerk {
public:
    static constexpr const char* SwordResource = "SpinningSword";

    int Damage = 0;
    float Distance = 0;       // orbit radius, world units
    float RotationSpeed = 0;  // degrees per second

    SpinningSwordPerk() : CharacterPerk("Spinning sword") {}
    void Apply(Engine::SceneObject* target) override;
    void Remove(Engine::SceneObject* target) override;
    std::string Description() const override;
};

}  // namespace Development::Perks
