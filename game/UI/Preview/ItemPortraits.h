#pragma once
#include <array>
#include <string>
#include <utility>

#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"

namespace Development::Character {
class Character;
}
namespace Development::Weapons {
class Weapon;
}

namespace Development::UI {

enum class PortraitKind : int { Character = 0, Weapon = 1 };
constexpr auto EnumNames(PortraitKind) {
    return std::array{std::pair{PortraitKind::Character, "Character"}, std::pair{PortraitKind::Weapon, "Weapon"}};
}

// Portraits of the characters and weapons, drawn from their own templates' models: each one once
// per run (by the window, in its next drawing pass) and then kept under a sprite name such as
// "Portraits/Character/Bob". Without a window nothing is drawn and no image changes.
class ItemPortraits {
public:
    static constexpr int Size = 256;  // pixels, square

    // "Portraits/Character/Bob": the name a portrait is kept under.
    static std::string SpriteName(PortraitKind kind, const std::string& itemName);
    // The portrait's sprite name; asks for the drawing when it was never drawn. Empty when the
    // catalogue has no item of that name or there is no window to draw it.
    static std::string SpriteFor(Engine::Runtime& runtime, PortraitKind kind, const std::string& itemName);
    // Shows the item's portrait in `image`; an unknown name or a run without a window leaves
    // the image as it is (false).
    static bool Show(Engine::Runtime& runtime, Engine::Image& image, PortraitKind kind, const std::string& itemName);
    // The template of that name in "Characters" or "Weapons", or null.
    static const Engine::SceneObject* TemplateOf(Engine::Runtime& runtime, PortraitKind kind, const std::string& itemName);
};

// On an interface image: the portrait of one character or weapon, shown when it is enabled and
// whenever the item changes; with FollowsSelection, of the player's current choice of its kind.
class ItemPortrait : public Engine::Component {
public:
    PortraitKind Kind = PortraitKind::Character;
    std::string ItemName;
    bool FollowsSelection = false;

    void SetItem(PortraitKind kind, const std::string& itemName);

    void VisitFields(Engine::FieldVisitor& v) override {
        v("Kind", Kind);
        v("ItemName", ItemName);
        v("FollowsSelection", FollowsSelection);
    }
    void Start() override;  // the choice is restored by then
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Refresh();
    void Unsubscribe();
    void CharacterSelected(Character::Character* character);
    void WeaponSelected(Weapons::Weapon* weapon);
    bool subscribed = false;
};

}  // namespace Development::UI
