#pragma once
#include "engine/core/SceneObject.h"

namespace Development::Interface {
class IDamageable;
}

namespace Development::Character {

class Character;

// In-match score and level of one character; every write is announced on the event hub.
class Score : public Engine::Component {
public:
    int ScorePerKill = 150;

    int CurrentScore() const { return currentScore; }
    void SetCurrentScore(int value);
    int GetScore() const { return currentScore; }
    int CurrentLvl() const { return currentLvl; }
    void SetCurrentLvl(int value);

    // Adds to the score, then raises the level once per threshold passed.
    void AddScore(int score);

    void VisitFields(Engine::FieldVisitor& v) override { v("ScorePerKill", ScorePerKill); }
    void Awake() override;
    void OnDestroy() override;

private:
    void OnCharacterDead(Character* character, Interface::IDamageable* damageable);

    int currentLvl = 0;
    int currentScore = 0;
};

}  // namespace Development::Character
