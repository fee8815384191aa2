#pragma once
#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"

namespace Development::Character {
class Character;
}
namespace Development::Weapons {
class Weapon;
}

namespace Development::UI {

// The character-shop button of the menu shows the current choice: read when shown, and again on
// every announced selection (a purchase or a choice in the shop).
class CharactersButtonUi : public Engine::Component {
public:
    Engine::Ref<Engine::Text> CharacterNameText;

    void VisitFields(Engine::FieldVisitor& v) override { v("CharacterNameText", CharacterNameText); }
    void Awake() override;
    void OnEnable() override;
    void Start() override { OnEnable(); }  // after the game manager restored the choice
    void OnDestroy() override;

private:
    void Selected(Character::Character* character);
};

// The same for the weapon-shop button.
class WeaponsButtonUi : public Engine::Component {
public:
    Engine::Ref<Engine::Text> WeaponNameText;

    void VisitFields(Engine::FieldVisitor& v) override { v("WeaponNameText", WeaponNameText); }
    void Awake() override;
    void OnEnable() override;
    void Start() override { OnEnable(); }  // after the game manager restored the choice
    void OnDestroy() override;

private:
    void Selected(Weapons::Weapon* weapon);
};

}  // namespace Development::UI
