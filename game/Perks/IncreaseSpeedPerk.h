#pragma once
#include "Perks/CharacterPerk.h"

namespace Development::Perks {

// A faster run. The speed never goes below 0, whatever the strength.
class IncreaseSpeedPerk : public CharacterPerk {
public:
    float Speed = 0;  // world units per second

    IncreaseSpeedPerk();
    void Apply(Engine::SceneObject* target) override;
    void Remove(Engine::SceneObject* target) override;
    std::string Description() const override;

private:
    static void AddSpeed(Character::Character& character, float amount);
};

}  // namespace Development::Perks
