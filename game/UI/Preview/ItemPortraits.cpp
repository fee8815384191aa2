/*
 * Turns the name of a character or weapon into a sprite drawn from its template, and puts that
 * sprite on interface images. Show asks SpriteFor, which returns a known sprite name at once or
 * else finds the template and requests a snapshot of it. ItemPortrait drives this from its own
 * fields, from SetItem and, when it follows the selection, from the two selection events.
 */
#include "UI/Preview/ItemPortraits.h"

#include "Character/Character.h"
#include "Character/ICharacterRepository.h"
#include "Events/EventManager.h"
#include "Managers/GameManager.h"
#include "Weapons/IWeaponRepository.h"
#include "Weapons/Weapon.h"
#include "engine/core/RenderTextures.h"
#include "engine/core/ResourceStore.h"

namespace Development::UI {

namespace {

const char* FolderOf(PortraitKind kind) { return kind == PortraitKind::Weapon ? "Weapons" : "Characters"; }

// From the tree's centre toward the eye: a character three-quarters from the front and a little
// above; a weapon from its side, so its barrel reads across the picture.
Engine::Vector3 ViewOf(PortraitKind kind) {
    return kind == PortraitKind::Weapon ? Engine::Vector3{1.0f, 0.45f, 0.2f} : Engine::Vector3{0.45f, 0.3f, 1.0f};
}

}  // namespace

const Engine::SceneObject* ItemPortraits::TemplateOf(Engine::Runtime& runtime, PortraitKind kind, const std::string& itemName) {
    // Without this, an empty name would match a template whose own Name is empty.
    if (itemName.empty()) return nullptr;
    // Matches the Name in the item's component, not the name of the object; with duplicates the
    // first template loaded wins.
    for (Engine::SceneObject* t : runtime.Resources().LoadAllTemplates(FolderOf(kind))) {
        if (kind == PortraitKind::Weapon) {
            if (const auto* w = t->GetComponent<Weapons::Weapon>(); w && w->Name == itemName) return t;
        } else if (const auto* c = t->GetComponent<Character::Character>(); c && c->Name == itemName) {
            return t;
        }
    }
    return nullptr;
}

std::string ItemPortraits::SpriteName(PortraitKind kind, const std::string& itemName) {
    return std::string(kind == PortraitKind::Weapon ? "Portraits/Weapon/" : "Portraits/Character/") + itemName;
}

std::string ItemPortraits::SpriteFor(Engine::Runtime& runtime, PortraitKind kind, const std::string& itemName) {
    auto* textures = runtime.GetSystem<Engine::RenderTextures>();
    if (!textures || !textures->HasGraphics()) return {};
    std::string name = SpriteName(kind, itemName);
    // A known name skips both the search through the templates and a second request.
    if (textures->IsKnown(name)) return name;
    const Engine::SceneObject* model = TemplateOf(runtime, kind, itemName);
    if (!model) return {};
    return textures->RequestSnapshot(name, *model, ViewOf(kind), Size, Size) ? name : std::string();
}

bool ItemPortraits::Show(Engine::Runtime& runtime, Engine::Image& image, PortraitKind kind, const std::string& itemName) {
    std::string sprite = SpriteFor(runtime, kind, itemName);
    if (sprite.empty()) return false;
    // A portrait fills the image in its own colours (a tint meant for a placeholder would stain it).
    if (image.Sprite != sprite) {
        // Reached only when the sprite changes, so showing the same item again leaves a colour set
        // since then alone.
        image.Sprite = std::move(sprite);
        image.Icon.clear();
        image.PreserveAspect = true;
        image.Color.r = image.Color.g = image.Color.b = 1.0f;  // its opacity stays the caller's
    }
    return true;
}

void ItemPortrait::SetItem(PortraitKind kind, const std::string& itemName) {
    Kind = kind;
    ItemName = itemName;
    // While disabled the item is only stored; OnEnable refreshes and shows it later.
    if (IsActiveAndEnabled()) Refresh();
}

void ItemPortrait::Refresh() {
    if (auto* image = GetComponent<Engine::Image>()) ItemPortraits::Show(GetRuntime(), *image, Kind, ItemName);
}

// Catches up with a choice made before this component was listening. When nothing is selected,
// ItemName keeps its present value and is shown as it is.
void ItemPortrait::Start() {
    if (!FollowsSelection) return;
    auto* manager = Managers::GameManager::Instance();
    if (!manager) return;
    if (Kind == PortraitKind::Weapon) {
        if (const Weapons::Weapon* w = manager->WeaponRepository().GetSelectedWeapon()) ItemName = w->Name;
    } else if (const Character::Character* c = manager->CharacterRepository().GetSelectedCharacter()) {
        ItemName = c->Name;
    }
    Refresh();
}

void ItemPortrait::OnEnable() {
    // The flag keeps a repeated enable from adding the listeners twice.
    if (FollowsSelection && !subscribed) {
        subscribed = true;
        Events::EventManager::OnCharacterSelected.AddListener({this, &ItemPortrait::CharacterSelected});
        Events::EventManager::OnWeaponSelected.AddListener({this, &ItemPortrait::WeaponSelected});
    }
    Refresh();
}

void ItemPortrait::OnDisable() { Unsubscribe(); }
void ItemPortrait::OnDestroy() { Unsubscribe(); }

void ItemPortrait::Unsubscribe() {
    // Tests the flag rather than FollowsSelection, so the listeners go even if that field was
    // cleared in the meantime. It also makes the call from OnDestroy harmless after the one from
    // OnDisable.
    if (!subscribed) return;
    subscribed = false;
    Events::EventManager::OnCharacterSelected.RemoveListener({this, &ItemPortrait::CharacterSelected});
    Events::EventManager::OnWeaponSelected.RemoveListener({this, &ItemPortrait::WeaponSelected});
}

// Both events arrive whatever Kind is, so each handler drops those of the other kind. SetItem can
// therefore change Kind without subscribing anew.
void ItemPortrait::CharacterSelected(Character::Character* character) {
    if (character && Kind == PortraitKind::Character) SetItem(Kind, character->Name);
}

void ItemPortrait::WeaponSelected(Weapons::Weapon* weapon) {
    if (weapon && Kind == PortraitKind::Weapon) SetItem(Kind, weapon->Name);
}

THICKET_COMPONENT(ItemPortrait)

}  // namespace Development::UI
