#pragma once
#include <string_view>

#include "engine/core/SceneObject.h"

namespace Engine {
class Button;
class Image;
class RectTransform;
class Text;
}  // namespace Engine
namespace Development::Perks {
class Perk;
}

namespace Development::UI {

// One card of the perk panel: the perk's icon, its name (a text named "Name") and one line with
// its effect and number. While the mouse is over it the highlight shows and the card grows a
// little; the press itself goes to the card's button.
class PerkCard : public Engine::Component {
public:
    Engine::Ref<Engine::Image> Icon;
    Engine::Ref<Engine::Text> Name;
    Engine::Ref<Engine::Text> Effect;
    Engine::Ref<Engine::SceneObject> Highlight;
    float HoverScale = 1.05f;

    // `icon`: an icon the UI draws by name, else a sprite's resource path.
    void Show(const Perks::Perk& perk, std::string_view icon);
    // An icon the UI draws by name, else a sprite's resource path.
    static void SetIcon(Engine::Image& image, std::string_view icon);
    bool IsHovered() const { return hovered; }
    Engine::Button* GetButton() const { return button.Get(); }

    void VisitFields(Engine::FieldVisitor& v) override;
    void Awake() override;
    void Update() override;
    void OnDisable() override;

private:
    void SetHovered(bool value);

    Engine::Ref<Engine::Button> button;
    Engine::Ref<Engine::RectTransform> rect;
    bool hovered = false;
};

}  // namespace Development::UI
