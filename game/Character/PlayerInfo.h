#pragma once
#include <string>

#include "engine/core/SceneObject.h"

namespace Development::Interface {
class IDamageable;
}

namespace Development::Character {

class Character;

// Nickname and the kill and death counts of one character in a match.
class PlayerInfo : public Engine::Component {
public:
    std::string Name;
    int Kills = 0;
    int Deaths = 0;

    void ResetStats() { Kills = 0; }

    void VisitFields(Engine::FieldVisitor& v) override { v("Name", Name); }
    void Start() override;

private:
    void OnCharacterDead(Character* character, Interface::IDamageable* damageable);
};

}  // namespace Development::Character
