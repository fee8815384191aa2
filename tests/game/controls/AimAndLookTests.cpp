// The aim fan on the ground, the animation parameters and sets that follow the weapon, and the
// camera rig's smoothed follow.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Character/AimLine.h"
#include "Character/CameraFollow.h"
#include "Character/CharacterAnimationController.h"
#include "ControlsFixture.h"
#include "Events/EventManager.h"
#include "Room/RoomManager.h"
#include "engine/render/Animator.h"
#include "engine/render/GroundProjector.h"

using namespace Development;
using Testing::Fighter;

namespace {

class AimAndLookTest : public Testing::ControlsWorld {
protected:
    // The player at the origin, driven by hand, armed with `weapon`, its first frame run.
    Fighter* Player(const std::string& weapon = "TestWeapons\\Pistol") {
        Fighter* c = SpawnCharacter("player", {});
        MakePlayer(c, hand);
        Arm(c, weapon);
        t.Frames(1);
        return c;
    }
    static Character::AimLine* AimOf(Fighter* c) { return c->Host().FindChild("AimLine")->GetComponent<Character::AimLine>(); }
    static Engine::Animator* AnimatorOf(Fighter* c) { return c->GetComponent<Engine::Animator>(); }
    Testing::HandInput hand;
};

TEST_F(AimAndLookTest, TheFanIsSizedFromTheRangeAndWidenedByAFanShootersSpread) {
    Fighter* c = Player();
    Character::AimLine* aim = AimOf(c);
    ASSERT_NE(aim->Projector(), nullptr);
    EXPECT_FLOAT_EQ(aim->Projector()->Size, 10 * 0.625f) << "the weapon's range arrives at its first frame";

    struct Case {
        const char* weapon;
        int projectiles;  // 0: as the template has it
        float range;
        float size, aspect, ahead;
    } cases[] = {
        {"TestWeapons\\Pistol", 0, 8, 5, 0.12f, 2.85f},              // one after another: the template's shape
        {"TestWeapons\\Fan", 3, 8, 5, 15 * 2 / 38.0f, 2.85f},       // 15 degrees x 2 gaps: about 0.789
        {"TestWeapons\\Fan", 1, 8, 5, 0.2f, 2.85f},                 // a fan of one
        {"TestWeapons\\Quad", 2, 12, 7.5f, 10 / 38.0f, 4.275f},
        {"TestWeapons\\Pistol", 0, 10, 6.25f, 0.12f, 3.5625f},      // back to the template's shape after a fan
    };
    for (const Case& k : cases) {
        Weapons::ProjectileWeapon* w = Arm(c, k.weapon);
        if (k.projectiles > 0) w->projectileCount = k.projectiles;
        w->SetRange(k.range);  // as a perk does: the fan follows every change
        const Engine::GroundProjector* fan = aim->Projector();
        EXPECT_FLOAT_EQ(fan->Size, k.size) << k.weapon << " x" << k.projectiles;
        EXPECT_NEAR(fan->AspectRatio, k.aspect, 1e-6f) << k.weapon << " x" << k.projectiles;
        EXPECT_FLOAT_EQ(aim->Host().LocalPosition().z, k.ahead) << k.weapon;
        EXPECT_EQ(aim->Host().LocalPosition().y, 0.1f) << "height and side are kept";
        EXPECT_EQ(aim->Host().LocalPosition().x, 0.0f);
    }
    // Another character's weapon leaves this fan alone.
    Fighter* other = SpawnCharacter("other", {5, 0, 0});
    MakeBot(other);
    Arm(other, "TestWeapons\\Fan")->SetRange(3);
    EXPECT_FLOAT_EQ(aim->Projector()->Size, 6.25f);
}

TEST_F(AimAndLookTest, ThePlayersFanShowsExactlyWhileAimingAndABotsNever) {
    Fighter* player = Player();
    Fighter* bot = SpawnCharacter("bot", {4, 0, 0});
    Character::MockPlayerController* botInput = MakeBot(bot);
    Arm(bot, "TestWeapons\\Pistol");
    botInput->SetIsAiming(true);
    t.Frames(1);
    const Engine::GroundProjector* fan = AimOf(player)->Projector();
    for (bool aiming : {false, true, true, false, true}) {
        hand.aiming = aiming;
        t.Frames(1);
        EXPECT_EQ(fan->Enabled(), aiming);
        EXPECT_FALSE(AimOf(bot)->Projector()->Enabled());
    }
    EXPECT_FALSE(AimOf(bot)->Enabled()) << "switched off for good";
}

TEST_F(AimAndLookTest, EachWeaponNameGetsItsAnimationSet) {
    Fighter* c = Player();
    struct Case {
        const char* name;
        const char* set;
    } cases[] = {
        {"Wesson", "Revolver"}, {"Typer", "MachineGun"}, {"Quadzooka", "RocketLauncher"},
        {"Coach", "MachineGun"}, {"wesson", "MachineGun"},  // names compare exactly
    };
    for (const Case& k : cases) {
        Engine::SceneObject& loose = t.runtime.Instantiate(t.runtime.Resources().RequireTemplate("TestWeapons\\Pistol"));
        loose.GetComponent<Weapons::Weapon>()->Name = k.name;
        c->ShootController->SetWeapon(loose.GetComponent<Weapons::Weapon>());
        EXPECT_EQ(AnimatorOf(c)->OverrideSet, k.set) << k.name;
        EXPECT_TRUE(AnimatorOf(c)->HasSet()) << k.set << " is one of the game's sets";
    }
    // A weapon mounted on somebody else does not change this character's set.
    Fighter* other = SpawnCharacter("other", {5, 0, 0});
    MakeBot(other);
    Arm(other, "TestWeapons\\Quad");
    EXPECT_EQ(AnimatorOf(c)->OverrideSet, "MachineGun");
    EXPECT_EQ(AnimatorOf(other)->OverrideSet, "RocketLauncher");
}

TEST_F(AimAndLookTest, TheAnimationParametersFollowWalkingShootingAndSpawning) {
    Fighter* c = Player();
    Engine::Animator* animator = AnimatorOf(c);
    EXPECT_TRUE(animator->GetBool("GreepFire")) << "set when enabled";
    hand.move = {1, 0, 0};
    t.Frames(3);
    EXPECT_EQ(animator->GetFloat("Move"), 1.0f);
    EXPECT_EQ(animator->GetFloat("Vertical"), 1.0f);
    hand.move = {};
    t.Frames(1);
    EXPECT_EQ(animator->GetFloat("Move"), 0.0f);
    EXPECT_EQ(animator->GetFloat("Vertical"), 0.0f);

    Events::EventManager::OnControllerInited.Invoke(&hand);
    hand.attack.Invoke(true);
    EXPECT_TRUE(animator->IsTriggerSet(Character::CharacterAnimationController::Shot)) << "the shot animation leads the shot";

    hand.move = {0, 0, 1};
    t.Frames(2);
    ASSERT_EQ(animator->GetFloat("Move"), 1.0f);
    Events::EventManager::OnPlayerSpawned.Invoke(c);
    EXPECT_EQ(animator->GetFloat("Move"), 0.0f);
    EXPECT_EQ(animator->GetFloat("Vertical"), 0.0f);
}

TEST_F(AimAndLookTest, TheRigFollowsByACriticallyDampedStepWithItsSmoothingTime) {
    t.runtime.Destroy(rooms->Host());  // it would set the time scale back every frame
    Engine::SceneObject& target = t.runtime.CreateObject("target");
    target.SetPosition({2, 0, 3});
    Engine::SceneObject& rig = t.runtime.CreateObject("rig");
    auto* follow = rig.AddComponent<Character::CameraFollow>();
    follow->offset = {0, 14, -9};
    follow->SetTarget(&target);
    t.Frames(1);
    EXPECT_EQ(rig.Position(), (Engine::Vector3{2, 14, -6})) << "placed on its target at the first frame";

    // The target jumps 10 units; with a smoothing time of 0.2 s a critically damped spring keeps
    // (1 + 10 t) e^(-10 t) of the gap after t seconds and never overshoots.
    target.SetPosition({12, 0, 3});
    float previousGap = 10;
    for (int frame = 1; frame <= 60; ++frame) {
        t.Frames(1);
        const float gap = 12 - rig.Position().x;
        ASSERT_GE(gap, 0.0f) << "frame " << frame;
        ASSERT_LE(gap, previousGap) << "frame " << frame;
        previousGap = gap;
        const float time = static_cast<float>(frame) / 60.0f;
        if (frame == 12 || frame == 30) {
            EXPECT_NEAR(gap / 10, (1 + 10 * time) * std::exp(-10 * time), 0.03f) << "frame " << frame;
        }
        EXPECT_FLOAT_EQ(rig.Position().y, 14.0f);
    }
    EXPECT_LT(previousGap, 0.01f) << "settled within a centimetre after a second";

    // A paused frame leaves the rig and its spring where they are.
    target.SetPosition({0, 0, 0});
    t.Frames(1);
    const Engine::Vector3 moving = rig.Position();
    const Engine::Vector3 velocity = follow->SmoothingVelocity();
    t.runtime.GetTime().SetTimeScale(0);
    t.Frames(3);
    t.runtime.GetTime().SetTimeScale(1);
    EXPECT_EQ(rig.Position(), moving);
    EXPECT_EQ(follow->SmoothingVelocity(), velocity);
}

}  // namespace
