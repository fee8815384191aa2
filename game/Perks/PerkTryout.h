#pragma once
#include <memory>
#include <vector>

#include "Perks/Perk.h"
#include "engine/core/SceneObject.h"

namespace Engine {
class Text;
}
namespace Development::Weapons {
class Weapon;
}
namespace Development::Character {
class PracticeArena;
}

namespace Development::Perks {

// The practice yard's perk bench: P puts the next perk of the whole catalogue on the player
// (taking the previous one off), O takes it off, and the label says which perk is on. The perks
// that are never offered have no strength of their own, so the bench gives them the ones below.
class PerkTryout : public Engine::Component {
public:
    Engine::Ref<Engine::Text> Label;
    int SwordDamage = 10;
    float SwordDistance = 2.2f;
    float SwordRotationSpeed = 200;
    int StrikeDamage = 8;
    float StrikeForce = 8;
    int ExtraProjectiles = 2;
    float CritChance = 0.5f;
    float ProjectileSpeed = 8;
    int ExplosionDamage = 15;
    float ExplosionRadius = 3;
    float ProjectileSizePercent = 80;

    // The catalogue in the order P walks it; built at the first frame.
    const std::vector<std::unique_ptr<Perk>>& Catalogue() const { return catalogue; }
    // The perk on the player, or null.
    Perk* Current() const { return current >= 0 ? catalogue[static_cast<size_t>(current)].get() : nullptr; }
    void Next();
    void Clear();

    void VisitFields(Engine::FieldVisitor& v) override;
    void Start() override;
    void Update() override;

private:
    void BuildCatalogue();
    void ShowLabel();
    Weapons::Weapon* PlayerWeapon() const;

    std::vector<std::unique_ptr<Perk>> catalogue;
    int current = -1;
    Engine::Ref<Character::PracticeArena> arena;
    Engine::Ref<Weapons::Weapon> appliedTo;  // the weapon the current perk changed, if it changed one
};

}  // namespace Development::Perks
