#pragma once
#include "engine/core/SceneObject.h"

namespace Development::Interface {
class IDamageable;
}
namespace Development::Environment {
class Transparency;
}

namespace Development::Character {

class Character;

// The death effect and the fade of one character.
class CharacterFx : public Engine::Component {
public:
    static constexpr float DeathEffectSeconds = 3;

    Engine::Ref<Engine::SceneObject> DeathPrefab;

    Environment::Transparency* Transparency() const { return transparency.Get(); }
    // Clones the death effect at `position` and removes it after three seconds.
    void InstantiateDeathVfx(Engine::Vector3 position);

    void VisitFields(Engine::FieldVisitor& v) override { v("DeathPrefab", DeathPrefab); }
    void Awake() override;

private:
    void OnCharacterDead(Character* character, Interface::IDamageable* damageable);

    Engine::Ref<Character> character;
    Engine::Ref<Environment::Transparency> transparency;
};

}  // namespace Development::Character
