#pragma once
#include "Perks/CharacterPerk.h"

namespace Development::Perks {

// More maximum health; the character keeps the same fraction of its health.
class IncreaseMaxHealthPerk : public CharacterPerk {
public:
    int Health = 0;  // health points; the repository value truncated toward zero

    IncreaseMaxHealthPerk();
    void Apply(Engine::SceneObject* target) override;
    // Lowers the maximum again and brings the health down to it where it lies above.
    void Remove(Engine::SceneObject* target) override;
    std::string Description() const override;
};

}  // namespace Development::Perks
