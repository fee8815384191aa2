// The practice scene on the game's own data, played headless with the desktop's keys and mouse:
// the player is set up with its controls, camera and weapon, and fights the standing dummies.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "Character/AimLine.h"
#include "Character/CameraFollow.h"
#include "Character/Character.h"
#include "Character/JoystickPlayerController.h"
#include "Character/PlayerController.h"
#include "Character/PlayerInfo.h"
#include "Character/PracticeArena.h"
#include "Character/PerkManager.h"
#include "Perks/PerkTryout.h"
#include "Weapons/CollisionExplosion.h"
#include "Weapons/PeriodicDamage.h"
#include "Weapons/ProjectileWeapon.h"
#include "Weapons/SpinningSword.h"
#include "Character/ShootController.h"
#include "Weapons/Weapon.h"
#include "engine/input/InputSystem.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/AnimationLibrary.h"
#include "engine/render/Animator.h"
#include "engine/render/CameraRig.h"
#include "engine/render/GroundProjector.h"
#include "engine/services/PlatformServices.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "support/TestSupport.h"

using namespace Development;
using Fighter = Development::Character::Character;

namespace {

// Builds one event for any type. The button is set to Left even for key and move events, so only
// the type tells a press from a move. At most sizeof e.name - 1 bytes of the key are copied, so a
// longer name is cut and the last byte of the array is left as the event's own initialisation made
// it.
Engine::InputEvent Event(Engine::InputEventType type, const char* key = "", Engine::Vector2 at = {}) {
    Engine::InputEvent e;
    e.type = type;
    std::strncpy(e.name, key, sizeof e.name - 1);
    e.x = at.x;
    e.y = at.y;
    e.button = Engine::MouseButton::Left;
    return e;
}

// Loads the practice scene anew for each test and steers it from outside: a test hands events to
// the input system, runs frames, then reads the state of the characters. Nothing carries over from
// one test to the next, but inside a test each phase starts from where the last one left the
// player.
class PracticeArenaTest : public ::testing::Test {
protected:
    // The services and systems are put in before LoadScene, so the scene's objects find them from
    // their first frame. The arena and player are looked up after three frames have run. With no
    // arena in the scene the player is null, which is why the tests assert on it before using it.
    PracticeArenaTest() : t(THICKET_SOURCE_DATA_DIR) {
        Engine::PlatformServicesOptions services;
        services.DataFolder = folder.Path();
        services.RemoteSettingsSource = std::string();  // the balance defaults
        Engine::PlatformServices::Install(t.runtime, std::move(services));
        t.runtime.AddSystem<Engine::PhysicsWorld>(t.runtime);
        t.runtime.AddSystem<Engine::NavigationSystem>(t.runtime);
        Engine::AnimationLibrary::Of(t.runtime);
        t.runtime.AddSystem<Engine::UiSystem>(t.runtime).DrawHeadless = false;
        input = &t.runtime.AddSystem<Engine::InputSystem>(t.runtime);
        t.runtime.LoadScene("TestArena");
        t.Frames(3);
        arena = t.runtime.FindObjectOfType<Character::PracticeArena>();
        player = arena ? arena->Player() : nullptr;
    }
    // Gives null both for an unknown name and for an object without a character on it, so callers
    // assert on the result first.
    Fighter* Dummy(const char* name) const {
        Engine::SceneObject* o = t.runtime.Find(name);
        return o ? o->GetComponent<Fighter>() : nullptr;
    }
    // Uses EXPECT because a fatal ASSERT can only stand in a function returning void. A missing
    // aim line is recorded as a failure under the character's name, and the null is still
    // returned.
    static Character::AimLine* AimOf(const Fighter* c) {
        auto* aim = c->Host().GetComponentInChildren<Character::AimLine>(true);
        EXPECT_NE(aim, nullptr) << c->Host().Name();
        return aim;
    }

    // Declared before the runtime on purpose of order: members are built top to bottom and
    // destroyed in reverse, so the data folder exists before the runtime that is pointed at it and
    // outlives it.
    Testing::TempDir folder;
    Testing::TestRuntime t;
    Engine::InputSystem* input = nullptr;
    Character::PracticeArena* arena = nullptr;
    Fighter* player = nullptr;
};

TEST_F(PracticeArenaTest, ThePlayerGetsItsControlsCameraAndWeaponAndTheOthersStandAsDummies) {
    ASSERT_EQ(t.runtime.ActiveScene().Name(), "TestArena");
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->IsPlayer);

    // The controls canvas is the player's own, and its sticks drive both controllers.
    ASSERT_NE(player->Canvas.Get(), nullptr);
    EXPECT_EQ(player->Canvas->Host().Parent(), &player->Host());
    auto* sticks = player->Canvas->Host().GetComponent<Character::JoystickPlayerController>();
    ASSERT_NE(sticks, nullptr);
    EXPECT_EQ(player->PlayerController->GetPlayerController(), sticks);
    EXPECT_EQ(player->ShootController->GetPlayerController(), sticks);

    // One camera rig, following the player.
    Engine::SceneObject* rig = t.runtime.Find(Fighter::CameraRigCloneName);
    ASSERT_NE(rig, nullptr);
    EXPECT_EQ(player->PlayerController->GetCameraController(), rig->GetComponent<Engine::CameraRig>());
    EXPECT_EQ(rig->GetComponent<Character::CameraFollow>()->target.Get(), &player->Host());
    EXPECT_EQ(rig->GetComponent<Engine::CameraRig>()->Anchor.Get(), &player->Host());
    // The offset runs from player to camera, so a negative z puts the camera on the -z side. That
    // makes +z the direction away from it, which the walking test relies on for W.
    const Engine::Vector3 behind = rig->Position() - player->Host().Position();
    EXPECT_GT(behind.y, 5.0f) << "above";
    EXPECT_LT(behind.z, -3.0f) << "and behind";

    // The first weapon of the list, in the hand, with its fan on the ground sized by its range.
    Weapons::Weapon* weapon = player->ShootController->Weapon.Get();
    ASSERT_NE(weapon, nullptr);
    EXPECT_EQ(weapon->Name, "Coach");
    EXPECT_EQ(weapon->Host().Parent(), player->ShootController->WeaponSlot.Get());
    EXPECT_EQ(player->GetComponent<Engine::Animator>()->OverrideSet, "MachineGun");
    // The expected size is worked out from the weapon's current range, so a change of balance does
    // not break it: a range of 8 would need a fan of size 5.
    EXPECT_FLOAT_EQ(AimOf(player)->Projector()->Size, weapon->Range() * 0.625f);

    // Four characters are the player and three dummies; the loop skips the player and holds the
    // rest to the dummy rules.
    const auto everyone = t.runtime.FindObjectsOfType<Fighter>();
    EXPECT_EQ(everyone.size(), 4u);
    for (Fighter* c : everyone) {
        if (c == player) continue;
        EXPECT_FALSE(c->IsPlayer) << c->Host().Name();
        EXPECT_EQ(c->Canvas.Get(), nullptr) << "dummies have no controls";
        EXPECT_FALSE(AimOf(c)->Enabled()) << c->Host().Name();
    }

    // The nearest dummy is in range: auto-aim turns the player toward it.
    Fighter* frank = Dummy("Dummy Frank");
    ASSERT_NE(frank, nullptr);
    // One second at 60 frames, time for the turn to finish. The height difference is then dropped
    // so that the angle compares headings on the ground.
    t.Frames(60);
    EXPECT_TRUE(player->ShootController->LookingAtEnemy);
    Engine::Vector3 toFrank = frank->Host().Position() - player->Host().Position();
    toFrank.y = 0;
    EXPECT_LT(Engine::Vector3::Angle(player->Host().Forward(), toFrank), 5.0f);

    // A player set up later in the same scene takes over the rig instead of making another.
    Engine::SceneObject& next = t.runtime.Instantiate(t.runtime.Resources().RequireTemplate("Characters\\Bob"), {4, 0, -4},
                                                      Engine::Quaternion::Identity());
    // No frame runs between this call and the checks below, so the rig must already have changed
    // hands when the call returns.
    next.GetComponent<Fighter>()->SetBotState(false, Bots::BotDifficulty::Easy);
    EXPECT_EQ(t.runtime.FindObjectsOfType<Character::CameraFollow>().size(), 1u);
    EXPECT_EQ(rig->GetComponent<Character::CameraFollow>()->target.Get(), &next);
    EXPECT_EQ(next.GetComponent<Fighter>()->PlayerController->GetCameraController(), rig->GetComponent<Engine::CameraRig>());
}

TEST_F(PracticeArenaTest, OnALaptopTheKeysWalkTheMouseAimsAndHoldingTheLeftButtonFellsADummyThatComesBack) {
    ASSERT_NE(player, nullptr);
    Fighter* frank = Dummy("Dummy Frank");
    ASSERT_NE(frank, nullptr);
    // Kept before any shot is fired, to compare with the place where the dummy comes back.
    const Engine::Vector3 home = frank->Host().Position();

    const float startZ = player->Host().Position().z;
    // The key counts as held from this event until the KeyUp, so a single event covers all twenty
    // frames.
    input->HandleEvent(Event(Engine::InputEventType::KeyDown, "W"));
    t.Frames(20);
    input->HandleEvent(Event(Engine::InputEventType::KeyUp, "W"));
    t.Frames(1);
    EXPECT_GT(player->Host().Position().z, startZ + 1.0f) << "W walks away from the camera";

    // This has to be read before the first mouse event of the test, since moving the mouse is what
    // turns the fan on.
    const Engine::GroundProjector* fan = AimOf(player)->Projector();
    EXPECT_FALSE(fan->Enabled()) << "no fan before the mouse aims";
    const Engine::Vector2 field{640, 200};  // above the character, on no widget
    input->HandleEvent(Event(Engine::InputEventType::MouseMove, "", field));
    t.Frames(1);
    EXPECT_TRUE(fan->Enabled());

    input->HandleEvent(Event(Engine::InputEventType::MouseButtonDown, "", field));
    // Stops on the frame the dummy dies, or after 240 frames, which is four seconds. Leaving at
    // once matters because the wait for the respawn is counted from here.
    for (int frame = 0; frame < 240 && !frank->IsDead; ++frame) t.Frames(1);
    // Released before the respawn wait, otherwise the fire would go on and could hurt the returned
    // dummy before its full health is checked.
    input->HandleEvent(Event(Engine::InputEventType::MouseButtonUp, "", field));
    ASSERT_TRUE(frank->IsDead) << "four seconds of fire fell the dummy in front";
    EXPECT_EQ(player->PlayerInfo->Kills, 1);

    // The delay is in seconds and the cast drops any part of a frame, so two frames are added: a
    // delay of 3 waits 182 frames, and 2.51 waits 150 + 2.
    t.Frames(static_cast<int>(arena->RespawnDelay * 60) + 2);
    EXPECT_FALSE(frank->IsDead);
    EXPECT_TRUE(frank->Host().ActiveSelf());
    EXPECT_EQ(frank->GetHealth(), frank->GetMaxHealth());
    EXPECT_EQ(frank->Host().Position(), home);

    // The number keys switch weapons, and the hands and the fan follow.
    struct Key {
        const char* key;
        const char* weapon;
        const char* set;
    } keys[] = {{"4", "Quadzooka", "RocketLauncher"}, {"2", "Wesson", "Revolver"}, {"7", "Siege", "MachineGun"}};
    // The last case goes back to the MachineGun set the first weapon also uses, so it shows the
    // hands leaving the Revolver set again.
    for (const Key& k : keys) {
        input->HandleEvent(Event(Engine::InputEventType::KeyDown, k.key));
        t.Frames(2);
        input->HandleEvent(Event(Engine::InputEventType::KeyUp, k.key));
        ASSERT_NE(player->ShootController->Weapon.Get(), nullptr);
        EXPECT_EQ(player->ShootController->Weapon->Name, k.weapon);
        EXPECT_EQ(player->GetComponent<Engine::Animator>()->OverrideSet, k.set);
        EXPECT_FLOAT_EQ(AimOf(player)->Projector()->Size, player->ShootController->Weapon->Range() * 0.625f) << k.weapon;
    }
    EXPECT_EQ(arena->WeaponTemplates().size(), 7u) << "every weapon of the list is there";
}

TEST_F(PracticeArenaTest, PWalksThePlayerThroughEveryPerkOneAtATimeAndSaysWhichIsOn) {
    ASSERT_NE(player, nullptr);
    auto* bench = t.runtime.FindObjectOfType<Perks::PerkTryout>();
    ASSERT_NE(bench, nullptr);
    ASSERT_TRUE(bench->Label);
    EXPECT_EQ(bench->Label->GetText(), "P: try a perk");
    ASSERT_EQ(bench->Catalogue().size(), 20u);
    auto* weapon = dynamic_cast<Weapons::ProjectileWeapon*>(player->ShootController->Weapon.Get());
    ASSERT_NE(weapon, nullptr);
    // Both figures are read before the first P, while no perk is on, and are the baseline for the
    // checks in the loop and after O.
    const int baseDamage = weapon->BaseDamage;
    const float speed = weapon->Force;

    // Runs a frame between down and up so that the press is seen before the release. One call is
    // one key press and moves the game on by two frames.
    const auto press = [&](const char* key) {
        input->HandleEvent(Event(Engine::InputEventType::KeyDown, key));
        t.Frames(1);
        input->HandleEvent(Event(Engine::InputEventType::KeyUp, key));
        t.Frames(1);
    };
    // Searches the whole scene but counts the player's own swords; each comparison adds 0 or 1.
    const auto swords = [&] {
        size_t n = 0;
        for (auto* s : t.runtime.FindObjectsOfType<Weapons::SpinningSword>()) n += s->GetOwner() == &player->Host();
        return n;
    };
    // Looks at the pooled projectiles themselves, so the perk shows without a shot being fired.
    const auto blasts = [&] {
        size_t n = 0;
        for (const auto& p : weapon->Pool()->GetPool()) n += p->Host().GetComponent<Weapons::CollisionExplosion>() ? 1 : 0;
        return n;
    };
    std::vector<std::string> names;
    // The first press goes from no perk to the first one, so as many presses as the catalogue has
    // entries should visit it once through.
    for (size_t i = 0; i < bench->Catalogue().size(); ++i) {
        press("P");
        ASSERT_NE(bench->Current(), nullptr);
        names.push_back(bench->Current()->Name);
        EXPECT_NE(bench->Label->GetText().find(bench->Current()->Name), std::string::npos) << bench->Label->GetText();
        EXPECT_EQ(player->GetComponent<Character::PerkManager>()->SelectedPerks.size(), 1u) << "one perk at a time";
        const std::string& name = names.back();
        // Each effect is checked in both directions: present under its own perk and gone under the
        // others. On "Explosion", for example, there must be 40 blasts, no sword and no raised
        // damage, so a perk that is not undone when the next comes on fails here.
        EXPECT_EQ(swords(), name == "Spinning sword" ? 1u : 0u) << name;
        EXPECT_EQ(blasts(), name == "Explosion" ? 40u : 0u) << name;
        EXPECT_EQ(weapon->BaseDamage > baseDamage, name == "Increase damage") << name;
    }
    // The set drops repeats, so one perk shown twice would leave 19 names or fewer.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 20u) << "every perk once";
    // The last perk of the walk is still on at this point; O has to take it off without putting on
    // another.
    press("O");
    EXPECT_EQ(bench->Current(), nullptr);
    EXPECT_EQ(swords(), 0u);
    EXPECT_EQ(blasts(), 0u);
    EXPECT_FLOAT_EQ(weapon->Force, speed);
    EXPECT_TRUE(player->GetComponent<Character::PerkManager>()->SelectedPerks.empty());
}

TEST_F(PracticeArenaTest, APoisonedDummyBubblesGreen) {
    ASSERT_NE(player, nullptr);
    auto* bench = t.runtime.FindObjectOfType<Perks::PerkTryout>();
    ASSERT_NE(bench, nullptr);
    // Current is null until the first P, so it is tested before its name is read. Going by name
    // keeps the test independent of the perk's place in the catalogue.
    while (!bench->Current() || bench->Current()->Name != "Add poison to projectile") {
        input->HandleEvent(Event(Engine::InputEventType::KeyDown, "P"));
        t.Frames(1);
        input->HandleEvent(Event(Engine::InputEventType::KeyUp, "P"));
        t.Frames(1);
        ASSERT_LT(bench->Catalogue().size(), 100u);
    }
    Fighter* frank = Dummy("Dummy Frank");
    ASSERT_NE(frank, nullptr);
    const Engine::Vector2 field{640, 200};
    input->HandleEvent(Event(Engine::InputEventType::MouseMove, "", field));
    input->HandleEvent(Event(Engine::InputEventType::MouseButtonDown, "", field));
    Weapons::PeriodicDamage* poison = nullptr;
    // The component is absent until a poisoned shot lands, so it is looked up again after each
    // frame, for up to four seconds.
    for (int frame = 0; frame < 240 && !poison; ++frame) {
        t.Frames(1);
        poison = frank->Host().GetComponent<Weapons::PeriodicDamage>();
    }
    input->HandleEvent(Event(Engine::InputEventType::MouseButtonUp, "", field));
    ASSERT_NE(poison, nullptr) << "the shots poison the dummy they hit";
    t.Frames(2);
    EXPECT_TRUE(poison->IsRunning());
    ASSERT_NE(poison->Look(), nullptr);
    EXPECT_TRUE(poison->Look()->ActiveInHierarchy());
}

}  // namespace
