#pragma once
#include "engine/core/SceneObject.h"
#include "engine/render/Material.h"

namespace Engine {
class GroundProjector;
}
namespace Development::Character {
class Character;
}

namespace Development::UI {

// The coloured ring on the ground under one character. The player keeps the template's ring;
// every other character gets EnemyColor at its first frame. Hiding switches it off and on.
class CircleUnderCharacter : public Engine::Component {
public:
    Engine::Ref<Character::Character> Character;
    Engine::Material EnemyColor;

    // Switches the ring's projector on or off.
    void SetActive(bool state);
    Engine::GroundProjector* Projector() const { return projector.Get(); }

    void VisitFields(Engine::FieldVisitor& v) override {
        v("Character", Character);
        v("EnemyColor", EnemyColor);
    }
    void Awake() override;
    void Start() override;

private:
    Engine::Ref<Engine::GroundProjector> projector;
};

}  // namespace Development::UI
