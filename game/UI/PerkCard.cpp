/*
 * Fills a card with a perk's icon, name and effect line, and tracks whether the mouse is over it.
 * Awake caches the button and rectangle, Update tests the pointer against that rectangle, and
 * SetHovered turns the result into the highlight and the scale.
 */
#include "UI/PerkCard.h"

#include "Perks/Perk.h"
#include "engine/core/Runtime.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiIcons.h"

namespace Development::UI {

void PerkCard::VisitFields(Engine::FieldVisitor& v) {
    v("Icon", Icon);
    v("Name", Name);
    v("Effect", Effect);
    v("Highlight", Highlight);
    v("HoverScale", HoverScale);
}

void PerkCard::Awake() {
    button = Engine::Ref<Engine::Button>(GetComponent<Engine::Button>());
    rect = Engine::Ref<Engine::RectTransform>(GetComponent<Engine::RectTransform>());
}

// The unused field is cleared, because the same image is refilled for other perks and would
// otherwise keep the previous icon or sprite.
void PerkCard::SetIcon(Engine::Image& image, std::string_view icon) {
    if (Engine::UiIcons::IsKnown(icon)) {
        image.Icon.assign(icon);
        image.Sprite.clear();
    } else {
        image.Sprite.assign(icon);
        image.Icon.clear();
    }
}

void PerkCard::Show(const Perks::Perk& perk, std::string_view icon) {
    if (Engine::Image* image = Icon.Get()) SetIcon(*image, icon);
    if (Engine::Text* text = Name.Get()) text->SetText(perk.Name);
    if (Engine::Text* text = Effect.Get()) text->SetText(perk.Description());
}

// The pointer is only looked at while the card is shown (the panel is inactive otherwise).
void PerkCard::Update() {
    const auto* input = GetRuntime().GetSystem<Engine::InputSystem>();
    const Engine::RectTransform* area = rect.Get();
    // A card not yet laid out counts as not hovered.
    SetHovered(input && area && area->WasLaidOut() && area->ScreenRect().Contains(input->MousePosition()));
}

// Update stops while the card is hidden, so without this reset it would reappear enlarged and
// highlighted.
void PerkCard::OnDisable() { SetHovered(false); }

void PerkCard::SetHovered(bool value) {
    if (value == hovered) return;
    hovered = value;
    if (Engine::SceneObject* highlight = Highlight.Get()) highlight->SetActive(value);
    const float scale = value ? HoverScale : 1.0f;
    Host().SetLocalScale({scale, scale, 1.0f});
}

THICKET_COMPONENT(PerkCard)

}  // namespace Development::UI
