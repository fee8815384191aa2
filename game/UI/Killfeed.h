#pragma once
#include <array>
#include <vector>

#include "UI/CharacterColor.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Color.h"

namespace Development::Character {
class Character;
}
namespace Development::Interface {
class IDamageable;
}

namespace Development::UI {

// The short-lived lines of who killed whom, each name in a colour its character keeps for the
// whole match, or who died in the shrinking zone ("FROM RING").
//
// The component sits outside `content`: hiding the feed (the player is dead) only hides the
// lines, while their removals run on here.
class Killfeed : public Engine::Component {
public:
    static constexpr const char* ZoneVictimText = "FROM RING";
    // The names' colours in order of first spawn; a ninth character starts them over.
    static constexpr std::array<Engine::Color, 8> Palette{
        Engine::Color::FromHex(0xff9980), Engine::Color::FromHex(0x99ff66), Engine::Color::FromHex(0xff99ff),
        Engine::Color::FromHex(0x66ffff), Engine::Color::FromHex(0xcc99ff), Engine::Color::FromHex(0xff6666),
        Engine::Color::FromHex(0x99ccff), Engine::Color::FromHex(0xffe066)};

    Engine::Ref<Engine::SceneObject> KillfeedLinePrefab;
    float RemoveFragTime = 3;  // seconds of scaled time a line stays

    // Clones one line under `content`, schedules its removal at once and fills it; null
    // without a line template or a content object.
    Engine::SceneObject* AddFrag(Interface::IDamageable* source, Character::Character* target);
    // Waits RemoveFragTime, then destroys the line.
    Engine::Routine RemoveFrag(Engine::SceneObject* line);
    void SetKillfeedVisibility(bool state);

    // The colour given to the character, or null when it has none yet.
    const Engine::Color* ColorOf(const Character::Character* character) const;
    const std::vector<CharacterColor>& CharactersColors() const { return charactersColors; }
    Engine::SceneObject* Content() const { return content.Get(); }

    void VisitFields(Engine::FieldVisitor& v) override;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void OnPlayerSpawned(Character::Character* character);
    void OnCharacterDead(Character::Character* character, Interface::IDamageable* source);

    Engine::Ref<Engine::SceneObject> content;
    float waitForRemoveFrag = -1;  // RemoveFragTime as the first frame found it; < 0 before
    std::vector<CharacterColor> charactersColors;
    bool subscribed = false;
};

}  // namespace Development::UI
