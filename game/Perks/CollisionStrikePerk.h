#pragma once
#include "Perks/CharacterPerk.h"

namespace Development::Perks {

// The character hurts and pushes away whoever it runs into.
class CollisionStrikePerk : public CharacterPerk {
public:
    int Damage = 0;
    float Force = 0;  // knockback strength

    CollisionStrikePerk() : CharacterPerk("Collision strike") {}
    void Apply(Engine::SceneObject* target) override;
    void Remove(Engine::SceneObject* target) override;
    std::string Description() const override;
};

}  // namespace Development::Perks
