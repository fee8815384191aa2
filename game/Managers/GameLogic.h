/*
 * Keeps the bonus size in a visited field and offers the raise itself as a static call that needs
 * no instance.
 */
#pragma once
#include "engine/core/SceneObject.h"

namespace Engine {
class SceneObject;
}

namespace Development::Character {
class Character;
}

namespace Development::Managers {

// Turns every in-match level-up into extra health.
class GameLogic : public Engine::Component {
public:
    int HealthForLevel = 20;

    static void IncreaseHealthForLevel(Character::Character& character, int health);

    void VisitFields(Engine::FieldVisitor& v) override { v("HealthForLevel", HealthForLevel); }
    void Awake() override;

private:
    // The level is not used: one event grants one bonus.
    void OnPlayerLevelChanged(Engine::SceneObject* object, int level);
};

}  // namespace Development::Managers
