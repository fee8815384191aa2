// The menu's turning preview in the real menu scene, headless: a clone of every character
// template, inert, following the selection by template name; and the portraits, which a run
// without a window never draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "Character/Character.h"
#include "Character/CharacterAnimationController.h"
#include "Character/ICharacterRepository.h"
#include "Character/ImpactReceiver.h"
#include "Character/ShootController.h"
#include "Events/EventManager.h"
#include "Managers/GameManager.h"
#include "Managers/GameSystems.h"
#include "UI/Preview/ItemPortraits.h"
#include "UI/Preview/MainMenuCharacterPreview.h"
#include "UI/Window.h"
#include "UI/WindowManager.h"
#include "Weapons/IWeaponRepository.h"
#include "Weapons/Projectile.h"
#include "Weapons/ProjectileWeapon.h"
#include "Weapons/Weapon.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/RenderTextures.h"
#include "engine/core/ResourceStore.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Animator.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Image.h"
#include "support/TestSupport.h"

using namespace Development;
using Events::EventManager;

namespace {

// Loads the real menu scene without a window and checks the character preview and the portrait
// lookup against it. Menu does the shared setup and offers lookups for templates, windows and
// projectiles in its runtime. The tests send choices through the selection events, switch windows
// or call the preview directly, then read back which clone and weapon it holds. Menu::Frames
// advances game time in steps of this length, so 60 frames make one second.
constexpr float Frame = 1.0f / 60.0f;

// The runtime is built from Options before the constructor body fills it. The services keep their
// data in the given folder, so a test declares its TempDir ahead of the Menu and the folder
// outlives the runtime.
struct Menu {
    explicit Menu(const std::filesystem::path& folder) : runtime(Options()) {
        Engine::PlatformServicesOptions services;
        services.DataFolder = folder;
        services.RemoteSettingsSource = std::string();
        Managers::InstallGameSystems(runtime, std::move(services));
        runtime.AddSystem<Engine::AudioSystem>();
        runtime.LoadScene("MenuScene");
        // Lets the scene's components start before a test looks at them.
        Frames(3);
    }
    static Engine::RuntimeOptions Options() {
        Engine::RuntimeOptions options;
        options.dataDir = THICKET_SOURCE_DATA_DIR;
        // A fixed seed keeps random choices the same from run to run.
        options.seed = 3;
        return options;
    }
    void Frames(int n) { runtime.RunFrames(n, Frame); }
    // The search includes inactive objects, because the preview is switched off while another
    // window is open. Throwing ends the test at the cause instead of at a null dereference.
    UI::MainMenuCharacterPreview& Preview() {
        auto* p = runtime.FindObjectOfType<UI::MainMenuCharacterPreview>(true);
        if (!p) throw std::runtime_error("the menu has no preview");
        return *p;
    }
    // Searches the resource folder rather than the scene, so the result is a template and not one
    // of the preview's clones. Templates without a T are passed over, and null comes back when no
    // name matches.
    template <class T>
    T* TemplateNamed(const char* folder, const std::string& name) {
        for (Engine::SceneObject* t : runtime.Resources().LoadAllTemplates(folder))
            if (T* item = t->GetComponent<T>(); item && item->Name == name) return item;
        return nullptr;
    }
    // Closed windows are found too; the tests ask for the settings window before it has been
    // opened.
    UI::Window& WindowNamed(const std::string& name) {
        for (UI::Window* w : runtime.FindObjectsOfType<UI::Window>(true))
            if (w->Host().Name() == name) return *w;
        throw std::runtime_error("no window " + name);
    }
    // Inactive projectiles count as well, so a pool that keeps its projectiles switched off would
    // still show up.
    size_t ProjectilesInScene() { return runtime.FindObjectsOfType<Weapons::Projectile>(true).size(); }

    Engine::Runtime runtime;
};

// Lists what a clone may keep switched on: its drawing, its shadow and its animation. Everything
// else enabled is reported by Acting, so a new harmless component on a character template has to
// be added here or the first test fails.
bool MayRun(const Engine::Component& c) {
    return dynamic_cast<const Engine::MeshRenderer*>(&c) || dynamic_cast<const Engine::BlobShadow*>(&c) ||
           dynamic_cast<const Engine::Animator*>(&c) || dynamic_cast<const Character::CharacterAnimationController*>(&c);
}

// Every component of the tree that is switched on and may act; empty for an inert tree.
std::vector<std::string> Acting(Engine::SceneObject& tree) {
    std::vector<std::string> acting;
    tree.ForEachInTree([&](Engine::SceneObject& o) {
        for (size_t i = 0; i < o.ComponentCount(); ++i)
            if (const Engine::Component* c = o.ComponentAt(i); c->Enabled() && !MayRun(*c))
                acting.push_back(o.Path() + ":" + std::string(c->Type().Name()));
    });
    return acting;
}

TEST(MenuPreview, EveryCharacterTemplateHasAnInertCloneAndTheStoredChoiceIsShownWithItsWeapon) {
    Testing::TempDir folder;
    Menu menu(folder.Path());
    auto& preview = menu.Preview();
    std::set<std::string> templates, clones;
    for (Engine::SceneObject* t : menu.runtime.Resources().LoadAllTemplates("Characters"))
        if (auto* c = t->GetComponent<Character::Character>()) templates.insert(c->Name);
    ASSERT_TRUE(templates.count("Maria")) << "the shop's own character is a template too";
    for (const auto& c : preview.Clones()) {
        ASSERT_TRUE(c);
        clones.insert(c->Name);
        EXPECT_FALSE(c->IsPlayer);
        // The message after << is evaluated only when the check fails, and then the list has at
        // least one entry, so front() is never called on an empty vector.
        EXPECT_TRUE(Acting(c->Host()).empty()) << c->Name << ": " << Acting(c->Host()).front();
        // The first frame of a character would have given it its impact receiver.
        EXPECT_EQ(c->GetComponent<Character::ImpactReceiver>(), nullptr) << c->Name;
        EXPECT_FALSE(c->Host().FindChild("AimLine")->ActiveSelf()) << c->Name;
        EXPECT_TRUE(c->Host().IsChildOf(*preview.Turntable)) << c->Name;
    }
    EXPECT_EQ(clones, templates);
    // Equal sets of names would still allow two clones of one template, since a set drops
    // duplicates. Comparing the counts rules that out.
    EXPECT_EQ(preview.Clones().size(), templates.size());

    auto* manager = Managers::GameManager::Instance();
    ASSERT_NE(manager, nullptr);
    const Character::Character* current = preview.GetCurrentCharacter();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->Name, manager->CharacterRepository().GetSelectedCharacter()->Name);
    int shown = 0;
    // ActiveSelf adds 0 or 1, so the sum is the number of visible clones.
    for (const auto& c : preview.Clones()) shown += c->Host().ActiveSelf();
    EXPECT_EQ(shown, 1);
    const Weapons::Weapon* held = preview.GetCurrentWeapon();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->Name, manager->WeaponRepository().GetSelectedWeapon()->Name);
    // The weapon has to hang under the visible clone, or it would neither turn nor hide with it.
    EXPECT_TRUE(held->Host().IsChildOf(current->Host()));
    EXPECT_TRUE(Acting(held->Host()).empty()) << Acting(held->Host()).front();

    // Nothing of the preview is in the physics world, and it turns.
    auto* physics = menu.runtime.GetSystem<Engine::PhysicsWorld>();
    ASSERT_NE(physics, nullptr);
    EXPECT_EQ(physics->BodyCount(), 0u);
    const Engine::Quaternion before = preview.Turntable->LocalRotation();
    // 60 frames are one second, so the angle turned can be compared directly with TurnSpeed. An
    // angle between two rotations is at most 180 degrees, so this comparison needs a speed below
    // that.
    menu.Frames(60);
    const float turned = Engine::Quaternion::Angle(before, preview.Turntable->LocalRotation());
    EXPECT_NEAR(turned, preview.TurnSpeed, 1.0f) << "degrees in one second";
}

TEST(MenuPreview, SwitchingCharactersAndWeaponsTenTimesLeavesNoPoolNoBodyAndFollowsTemplateNames) {
    Testing::TempDir folder;
    Menu menu(folder.Path());
    auto& preview = menu.Preview();
    auto* manager = Managers::GameManager::Instance();
    ASSERT_NE(manager, nullptr);
    // Counted before any switch, so that leftovers of the switches can be told from what the menu
    // already had.
    const size_t projectilesAtRest = menu.ProjectilesInScene();
    std::vector<Weapons::Weapon*> projectileWeapons;
    for (Weapons::Weapon* w : manager->WeaponRepository().Weapons())
        if (dynamic_cast<Weapons::ProjectileWeapon*>(w)) projectileWeapons.push_back(w);
    // With two or more weapons, neighbouring steps never pick the same one: for two, i = 0, 1, 2
    // gives the first, the second and the first again. Each step therefore really replaces the
    // weapon.
    ASSERT_GE(projectileWeapons.size(), 2u);
    // Maria comes back twice, so a clone that was hidden is shown again. She is also last, which
    // the check with an unknown character below relies on.
    const std::vector<std::string> names = {"Maria", "Bob", "Victor", "Pepper", "Maria", "Frank", "Ray", "Jack", "Mabel", "Maria"};
    for (size_t i = 0; i < names.size(); ++i) {
        // A selection event carries a template, never the preview's own clone: found by name.
        Character::Character* character = menu.TemplateNamed<Character::Character>("Characters", names[i]);
        ASSERT_NE(character, nullptr) << names[i];
        Weapons::Weapon* weapon = projectileWeapons[i % projectileWeapons.size()];
        EventManager::OnCharacterSelected.Invoke(character);
        EventManager::OnWeaponSelected.Invoke(weapon);
        menu.Frames(2);
        ASSERT_NE(preview.GetCurrentCharacter(), nullptr);
        EXPECT_EQ(preview.GetCurrentCharacter()->Name, names[i]);
        // The names match but the objects must differ: the preview shows its clone, not the
        // template the event carried.
        EXPECT_NE(preview.GetCurrentCharacter(), character);
        ASSERT_NE(preview.GetCurrentWeapon(), nullptr);
        EXPECT_EQ(preview.GetCurrentWeapon()->Name, weapon->Name);
        EXPECT_TRUE(Acting(preview.GetCurrentWeapon()->Host()).empty());
    }
    menu.Frames(2);
    EXPECT_EQ(menu.ProjectilesInScene(), projectilesAtRest) << "a weapon's pool outlived its preview";
    EXPECT_EQ(projectilesAtRest, 0u);
    // A hidden clone keeps the weapon it held; none holds two.
    EXPECT_LE(menu.runtime.FindObjectsOfType<Weapons::Weapon>(true).size(), preview.Clones().size());
    // The total above could stay within its limit while one clone held two weapons and another
    // none, so each clone is checked by itself.
    for (const auto& c : preview.Clones()) EXPECT_LE(c->Host().GetComponentsInChildren<Weapons::Weapon>(true).size(), 1u);
    EXPECT_EQ(menu.runtime.GetSystem<Engine::PhysicsWorld>()->BodyCount(), 0u);

    // An unknown character changes nothing and mounts nothing.
    const std::string weaponBefore = preview.GetCurrentWeapon()->Name;
    // Asks for a weapon other than the one held: the last if the first is in hand, otherwise the
    // first. With the same weapon, the check below would pass even if Show had mounted it.
    preview.Show("Nobody", projectileWeapons.front()->Name == weaponBefore ? projectileWeapons.back()->Name
                                                                           : projectileWeapons.front()->Name);
    EXPECT_EQ(preview.GetCurrentCharacter()->Name, "Maria");
    EXPECT_EQ(preview.GetCurrentWeapon()->Name, weaponBefore);
}

TEST(MenuPreview, AChoiceMadeWhileAnotherWindowIsOpenIsShownOnReturnAndTheStageHidesMeanwhile) {
    Testing::TempDir folder;
    Menu menu(folder.Path());
    menu.Frames(240);  // past the splash
    auto& preview = menu.Preview();
    ASSERT_TRUE(preview.Stage);
    EXPECT_TRUE(preview.Stage->ActiveSelf());
    auto& windows = *menu.runtime.FindObjectOfType<UI::WindowManager>(true);
    windows.SetWindowState(menu.WindowNamed("SettingsWindow"), true);
    menu.Frames(2);
    // The preview's host and its stage are separate switches, and both have to go off when the
    // start window gives way.
    EXPECT_FALSE(preview.Host().ActiveInHierarchy());
    EXPECT_FALSE(preview.Stage->ActiveSelf()) << "its camera draws nothing while hidden";

    Character::Character* maria = menu.TemplateNamed<Character::Character>("Characters", "Maria");
    ASSERT_NE(maria, nullptr);
    Weapons::Weapon* other = nullptr;
    const std::string held = preview.GetCurrentWeapon()->Name;
    // Without a break the last weapon with another name wins; any of them would serve.
    for (Weapons::Weapon* w : Managers::GameManager::Instance()->WeaponRepository().Weapons())
        if (w->Name != held) other = w;
    ASSERT_NE(other, nullptr);
    EventManager::OnCharacterSelected.Invoke(maria);  // stored by the choice's listeners
    EventManager::OnWeaponSelected.Invoke(other);
    menu.Frames(2);
    // This also needs a fresh data folder to start on a character other than Maria, or waiting
    // could not be told from switching.
    EXPECT_NE(preview.GetCurrentCharacter()->Name, "Maria") << "hidden, it waits";

    // Nothing is selected again here, so the preview has to pick up the choice it missed while
    // hidden.
    windows.SetWindowState(menu.WindowNamed("StartWindow"), true);
    menu.Frames(2);
    EXPECT_TRUE(preview.Stage->ActiveSelf());
    ASSERT_NE(preview.GetCurrentCharacter(), nullptr);
    EXPECT_EQ(preview.GetCurrentCharacter()->Name, "Maria");
    ASSERT_NE(preview.GetCurrentWeapon(), nullptr);
    EXPECT_EQ(preview.GetCurrentWeapon()->Name, other->Name);
}

TEST(Portraits, WithoutAWindowNothingIsDrawnAndImagesKeepWhatTheyShow) {
    Testing::TempDir folder;
    Menu menu(folder.Path());
    Engine::SceneObject& holder = menu.runtime.CreateObject("Portrait");
    auto* image = holder.AddComponent<Engine::Image>();
    image->Sprite = "UI\\Icons\\Coin";
    // Known and unknown names must get the same refusal, and a refused Show must leave the sprite
    // alone, so the image can keep a fallback icon.
    for (const char* name : {"Bob", "Maria", "Nobody", ""}) {
        EXPECT_EQ(UI::ItemPortraits::SpriteFor(menu.runtime, UI::PortraitKind::Character, name), "") << name;
        EXPECT_FALSE(UI::ItemPortraits::Show(menu.runtime, *image, UI::PortraitKind::Character, name)) << name;
        EXPECT_EQ(image->Sprite, "UI\\Icons\\Coin") << name;
    }
    EXPECT_NE(UI::ItemPortraits::TemplateOf(menu.runtime, UI::PortraitKind::Character, "Maria"), nullptr);
    EXPECT_NE(UI::ItemPortraits::TemplateOf(menu.runtime, UI::PortraitKind::Weapon, "Big Boy"), nullptr);
    // Bob is a character, so a lookup among the weapons must not find him: the kind decides where
    // the name is searched.
    EXPECT_EQ(UI::ItemPortraits::TemplateOf(menu.runtime, UI::PortraitKind::Weapon, "Bob"), nullptr);
    auto* textures = menu.runtime.GetSystem<Engine::RenderTextures>();
    // A headless runtime may have no such system at all. If it has one, the calls above must not
    // have queued a snapshot for later.
    if (textures) {
        EXPECT_FALSE(textures->HasGraphics());
        EXPECT_TRUE(textures->PendingSnapshots().empty());
        EXPECT_EQ(textures->SnapshotsDrawn(), 0u);
    }
}

}  // namespace
