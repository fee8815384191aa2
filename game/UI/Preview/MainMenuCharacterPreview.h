#pragma once
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"

namespace Development::Character {
class Character;
}
namespace Development::Weapons {
class Weapon;
}

namespace Development::UI {

// The menu's large preview: the selected character holding the selected weapon, turning slowly.
// It sits on the interface image that shows the preview camera's picture, so it is shown and
// hidden with the menu's start window; the models stand on a stage of their own far from
// everything else (`Stage`: the turning `Turntable` and the camera).
//
// Every character template has its clone on the turntable (made at the first frame, kept while
// the menu scene lives); the selection, by template name, picks the one shown. Clones and
// mounted weapons are inert: cloned under an inactive parent and switched off before anything of
// theirs starts, only their drawing and pose left on.
class MainMenuCharacterPreview : public Engine::Component {
public:
    Engine::Ref<Engine::SceneObject> Stage;
    Engine::Ref<Engine::SceneObject> Turntable;
    float TurnSpeed = 24.0f;    // degrees per second
    float CharacterScale = 4.0f;

    // Clones `characterTemplate` onto the turntable, inert and hidden.
    Character::Character* InstantiateSelectedCharacter(const Character::Character& characterTemplate);
    // Mounts a clone of `weaponTemplate` on the shown character, in place of the one it held.
    void InstantiateSelectedWeapon(const Weapons::Weapon& weaponTemplate);
    // Brings the preview up to the stored selection.
    void ShowCharacter();
    // Shows the character of that template name holding the weapon of that name ("" keeps the
    // weapon held); an unknown character name changes nothing.
    void Show(const std::string& characterName, const std::string& weaponName);

    Character::Character* GetCharacter(const std::string& name) const;
    Character::Character* GetCurrentCharacter() const;
    // The weapon the shown character holds, or null.
    Weapons::Weapon* GetCurrentWeapon() const;
    const std::vector<Engine::Ref<Character::Character>>& Clones() const { return clones; }

    void VisitFields(Engine::FieldVisitor& v) override {
        v("Stage", Stage);
        v("Turntable", Turntable);
        v("TurnSpeed", TurnSpeed);
        v("CharacterScale", CharacterScale);
    }
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

private:
    Engine::SceneObject& Staging();
    void Build();
    void Subscribe();
    void Unsubscribe();
    void CharacterSelected(Character::Character* character);
    void WeaponSelected(Weapons::Weapon* weapon);

    std::vector<Engine::Ref<Character::Character>> clones;
    Engine::Ref<Engine::SceneObject> staging;  // inactive: where clones are made
    bool built = false;
    bool subscribed = false;
};

// Switches off everything in the tree that acts (behaviour, physics, sound, interface), leaving
// its drawing and pose: meshes, shadow, animator and the character's animation controller.
// Call while the tree is inactive, so nothing of it has been enabled or started yet.
void MakeInert(Engine::SceneObject& tree);

}  // namespace Development::UI
