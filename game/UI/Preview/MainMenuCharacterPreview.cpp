/*
 * Keeps one inert clone of each character template on a turntable and shows the one that matches
 * the selection, with the selected weapon mounted on it. Start builds the clones and then applies
 * the stored selection; the selection events and each later enable lead to Show, which swaps the
 * active clone and replaces its weapon only where they differ. The shown character is not stored
 * anywhere: it is found by looking for the active clone, so the code must keep at most one active.
 */
#include "UI/Preview/MainMenuCharacterPreview.h"

#include "Character/Character.h"
#include "Character/CharacterAnimationController.h"
#include "Character/ICharacterRepository.h"
#include "Character/ShootController.h"
#include "Events/EventManager.h"
#include "Managers/GameManager.h"
#include "UI/CanvasAboveCharacter.h"
#include "UI/CircleUnderCharacter.h"
#include "Weapons/IWeaponRepository.h"
#include "Weapons/ProjectileWeapon.h"
#include "engine/core/ResourceStore.h"
#include "engine/render/Animator.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/MeshRenderer.h"

namespace Development::UI {

using Events::EventManager;

namespace {

// A list of what stays on: a component type not named here is switched off by MakeInert. The casts
// also accept classes derived from these.
bool KeepsRunning(const Engine::Component& c) {
    return dynamic_cast<const Engine::MeshRenderer*>(&c) || dynamic_cast<const Engine::BlobShadow*>(&c) ||
           dynamic_cast<const Engine::Animator*>(&c) || dynamic_cast<const Character::CharacterAnimationController*>(&c);
}

// Accepts null, so the result of a search can be passed in unchecked.
void Deactivate(Engine::SceneObject* o) {
    if (o && o->ActiveSelf()) o->SetActive(false);
}

}  // namespace

void MakeInert(Engine::SceneObject& tree) {
    tree.ForEachInTree([](Engine::SceneObject& o) {
        for (size_t i = 0; i < o.ComponentCount(); ++i)
            if (Engine::Component* c = o.ComponentAt(i); c && c->Enabled() && !KeepsRunning(*c)) c->SetEnabled(false);
    });
    // The aim line and the panels above and under a character belong to a match.
    Deactivate(tree.FindChild("AimLine"));
    if (auto* canvas = tree.GetComponentInChildren<CanvasAboveCharacter>(true)) Deactivate(&canvas->Host());
    if (auto* circle = tree.GetComponentInChildren<CircleUnderCharacter>(true)) Deactivate(&circle->Host());
}

Engine::SceneObject& MainMenuCharacterPreview::Staging() {
    // Made on first use and reused afterwards; if the reference no longer resolves, a new one is
    // created.
    if (Engine::SceneObject* s = staging.Get()) return *s;
    Engine::SceneObject& s = GetRuntime().CreateObject("Preview Staging");
    // Must come before anything is cloned under it, or the clones would start out active.
    s.SetActive(false);
    staging = Engine::Ref<Engine::SceneObject>(&s);
    return s;
}

Character::Character* MainMenuCharacterPreview::InstantiateSelectedCharacter(const Character::Character& characterTemplate) {
    Engine::SceneObject* turntable = Turntable.Get();
    if (!turntable) return nullptr;
    Engine::SceneObject& clone = GetRuntime().Instantiate(characterTemplate.Host(), &Staging());
    auto* character = clone.GetComponent<Character::Character>();
    if (!character) {
        GetRuntime().Destroy(clone);
        return nullptr;
    }
    MakeInert(clone);
    character->IsPlayer = false;  // never the one a match's reward or experience looks for
    // Switched off itself before it leaves the inactive staging object, as moving it under an
    // active turntable would otherwise bring it to life. Show activates it later.
    clone.SetActive(false);
    clone.SetParent(turntable, false);
    // The pose is set after the change of parent, so it is relative to the turntable.
    clone.SetLocalPosition(Engine::Vector3::Zero());
    clone.SetLocalRotation(Engine::Quaternion::Identity());
    // Keeps the template's own proportions: a template scaled 1.2 stands at 4.8 with the default
    // CharacterScale of 4.
    clone.SetLocalScale(characterTemplate.Host().LocalScale() * CharacterScale);
    clones.emplace_back(character);
    return character;
}

// Works on whichever character is active, so Show must switch characters before calling it.
// Without a shown character or a ShootController nothing happens.
void MainMenuCharacterPreview::InstantiateSelectedWeapon(const Weapons::Weapon& weaponTemplate) {
    Character::Character* character = GetCurrentCharacter();
    Character::ShootController* shooter = character ? character->ShootController.Get() : nullptr;
    if (!shooter) return;
    if (Weapons::Weapon* held = shooter->Weapon.Get()) GetRuntime().Destroy(held->Host());
    // Cleared at once, so an early return below leaves the character holding nothing rather than a
    // destroyed weapon.
    shooter->Weapon.Reset();
    Engine::SceneObject& clone = GetRuntime().Instantiate(weaponTemplate.Host(), &Staging());
    auto* weapon = clone.GetComponent<Weapons::Weapon>();
    if (!weapon) {
        GetRuntime().Destroy(clone);
        return;
    }
    // The weapon made its projectile pool when it was created; the preview never fires, so the
    // pool goes, found through the weapon itself.
    if (auto* projectiles = dynamic_cast<Weapons::ProjectileWeapon*>(weapon); projectiles && projectiles->Pool()) {
        Weapons::Pool<Weapons::Projectile>& pool = *projectiles->Pool();
        for (const auto& p : pool.GetPool())
            if (p) GetRuntime().Destroy(p->Host());
        if (Engine::SceneObject* holder = pool.Parent()) GetRuntime().Destroy(*holder);
    }
    // Must happen before the move to the slot: the character is active, so the weapon would come
    // alive there with its behaviour still on.
    MakeInert(clone);
    // A character without a weapon slot carries the weapon at its root object.
    Engine::SceneObject* slot = shooter->WeaponSlot ? shooter->WeaponSlot.Get() : &character->Host();
    clone.SetParent(slot, false);
    shooter->Weapon = Engine::Ref<Weapons::Weapon>(weapon);
    // Done last, once the new weapon is in place; MakeInert leaves this controller enabled so that
    // it can still set the pose.
    if (auto* animation = character->GetComponent<Character::CharacterAnimationController>())
        animation->SetAnimatorControllerForWeapon(character, weapon);
}

Character::Character* MainMenuCharacterPreview::GetCharacter(const std::string& name) const {
    for (const auto& c : clones)
        if (c && c->Name == name) return c.Get();
    return nullptr;
}

// Returns the first clone whose own active flag is set, or null before Show has picked one.
Character::Character* MainMenuCharacterPreview::GetCurrentCharacter() const {
    for (const auto& c : clones)
        if (c && c->Host().ActiveSelf()) return c.Get();
    return nullptr;
}

Weapons::Weapon* MainMenuCharacterPreview::GetCurrentWeapon() const {
    const Character::Character* c = GetCurrentCharacter();
    const Character::ShootController* shooter = c ? c->ShootController.Get() : nullptr;
    return shooter ? shooter->Weapon.Get() : nullptr;
}

// Each clone keeps its own weapon while hidden. Going from Bob with a rifle to Ann hides Bob,
// shows Ann and then checks what Ann holds: the rifle is cloned for her unless she still has one
// from an earlier turn.
void MainMenuCharacterPreview::Show(const std::string& characterName, const std::string& weaponName) {
    Character::Character* current = GetCurrentCharacter();
    if (!current || current->Name != characterName) {
        Character::Character* next = GetCharacter(characterName);
        if (!next) return;  // no such character: nothing is mounted, the current one stays
        // The old clone goes off before the new one comes on, so GetCurrentCharacter never finds
        // two.
        if (current) current->Host().SetActive(false);
        next->Host().SetActive(true);
        current = next;
    }
    if (weaponName.empty()) return;
    // Read after the switch above, so this is the weapon of the character now shown.
    const Weapons::Weapon* held = GetCurrentWeapon();
    if (held && held->Name == weaponName) return;
    auto* manager = Managers::GameManager::Instance();
    if (!manager) return;
    // A weapon name that the repository does not list leaves the held weapon in place.
    for (const Weapons::Weapon* w : manager->WeaponRepository().Weapons())
        if (w && w->Name == weaponName) {
            InstantiateSelectedWeapon(*w);
            return;
        }
}

void MainMenuCharacterPreview::ShowCharacter() {
    auto* manager = Managers::GameManager::Instance();
    // OnEnable can call this before Start has built the clones; Start then calls it again.
    if (!manager || !built) return;
    const Character::Character* character = manager->CharacterRepository().GetSelectedCharacter();
    const Weapons::Weapon* weapon = manager->WeaponRepository().GetSelectedWeapon();
    if (!character) return;
    Show(character->Name, weapon ? weapon->Name : std::string());
}

// Leaves every clone hidden, so ShowCharacter has to follow.
void MainMenuCharacterPreview::Build() {
    built = true;
    // Every character template, also those only the shop sells.
    for (Engine::SceneObject* t : GetRuntime().Resources().LoadAllTemplates("Characters"))
        if (const auto* c = t->GetComponent<Character::Character>()) InstantiateSelectedCharacter(*c);
}

void MainMenuCharacterPreview::Start() {
    Build();
    ShowCharacter();
}

void MainMenuCharacterPreview::OnEnable() {
    if (Engine::SceneObject* stage = Stage.Get(); stage && !stage->ActiveSelf()) stage->SetActive(true);
    Subscribe();
    ShowCharacter();  // back from a shop; before the first frame it waits for Start
}

void MainMenuCharacterPreview::OnDisable() {
    // Hidden with the menu: the stage's camera stops drawing.
    if (Engine::SceneObject* stage = Stage.Get(); stage && stage->ActiveSelf()) stage->SetActive(false);
    // While disabled, selection events are missed; the ShowCharacter call in OnEnable makes up for
    // them.
    Unsubscribe();
}

void MainMenuCharacterPreview::OnDestroy() { Unsubscribe(); }

void MainMenuCharacterPreview::Update() {
    Engine::SceneObject* turntable = Turntable.Get();
    if (!turntable) return;
    // Unscaled time keeps the turn independent of the game's time scale. At the default 24 degrees
    // per second a full turn takes 15 seconds.
    const float degrees = TurnSpeed * GetRuntime().GetTime().UnscaledDeltaTime();
    turntable->SetLocalRotation(turntable->LocalRotation() * Engine::Quaternion::Euler({0, degrees, 0}));
}

void MainMenuCharacterPreview::Subscribe() {
    if (subscribed) return;
    subscribed = true;
    EventManager::OnCharacterSelected.AddListener({this, &MainMenuCharacterPreview::CharacterSelected});
    EventManager::OnWeaponSelected.AddListener({this, &MainMenuCharacterPreview::WeaponSelected});
}

// Called on both disable and destroy; the flag makes the second call do nothing.
void MainMenuCharacterPreview::Unsubscribe() {
    if (!subscribed) return;
    subscribed = false;
    EventManager::OnCharacterSelected.RemoveListener({this, &MainMenuCharacterPreview::CharacterSelected});
    EventManager::OnWeaponSelected.RemoveListener({this, &MainMenuCharacterPreview::WeaponSelected});
}

// The event carries the new choice: it is followed even before the repository has stored it.
void MainMenuCharacterPreview::CharacterSelected(Character::Character* character) {
    // Events can arrive between OnEnable, which subscribes, and Start, which builds the clones;
    // Start then reads the stored selection.
    if (!character || !built) return;
    // Taken before Show changes the character, so that with no stored weapon selection the new
    // character gets the same weapon as the old one.
    const Weapons::Weapon* held = GetCurrentWeapon();
    const auto* manager = Managers::GameManager::Instance();
    const Weapons::Weapon* selected = manager ? manager->WeaponRepository().GetSelectedWeapon() : nullptr;
    if (!selected) selected = held;
    Show(character->Name, selected ? selected->Name : std::string());
}

void MainMenuCharacterPreview::WeaponSelected(Weapons::Weapon* weapon) {
    if (!weapon || !built) return;
    // Passing the current character's own name makes Show leave the character alone and change
    // only the weapon.
    if (const Character::Character* current = GetCurrentCharacter()) Show(current->Name, weapon->Name);
}

THICKET_COMPONENT(MainMenuCharacterPreview)

}  // namespace Development::UI
