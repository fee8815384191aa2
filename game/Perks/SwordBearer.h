#pragma once
#include <vector>

#include "engine/core/SceneObject.h"

namespace Development::Character {
class Character;
}
namespace Development::Weapons {
class SpinningSword;
}

namespace Development::Perks {

// Keeps the spinning swords a character has taken. A sword destroys itself when its owner dies;
// the bearer clones the same swords again when the character respawns, so a taken sword lasts
// the whole match.
class SwordBearer : public Engine::Component {
public:
    struct Sword {
        int damage = 0;
        float distance = 0;
        float rotationSpeed = 0;
    };

    // Clones one sword for this character and spreads all of its swords evenly.
    void AddSword(const Sword& sword);
    // Destroys one of the character's swords and forgets it.
    void RemoveSword();
    size_t TakenCount() const { return taken.size(); }

    void Awake() override;
    void OnDestroy() override;

private:
    void OnPlayerSpawned(Character::Character* character);
    void Spawn(const Sword& sword);
    // The character's swords in scene order, without those on their way out.
    std::vector<Weapons::SpinningSword*> Swords() const;
    void Spread();

    std::vector<Sword> taken;
};

}  // namespace Development::Perks
