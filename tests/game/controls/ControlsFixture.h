#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Character/Character.h"
#include "Character/IPlayerController.h"
#include "Character/MockPlayerController.h"
#include "Character/PlayerController.h"
#include "Character/ShootController.h"
#include "Weapons/ProjectileWeapon.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/CameraRig.h"
#include "support/TestSupport.h"

namespace Development::Room {
class RoomManager;
}

namespace Testing {

using Fighter = Development::Character::Character;

// An input source the test steers by hand, for a player without on-screen sticks.
class HandInput : public Development::Character::IPlayerController {
public:
    Engine::Vector3 move;
    Engine::Vector3 rotation;
    bool aiming = false;
    Development::Events::AttackEvent attack;
    bool IsAiming() const override { return aiming; }
    void SetIsAiming(bool value) override { aiming = value; }
    Development::Events::AttackEvent* OnAttack() override { return &attack; }
    Engine::Vector3 GetMoveDirection() override { return move; }
    Engine::Vector3 GetRotationDirection() override { return rotation; }
};

// Characters built in code on a small physical world of the test data, with the balance
// repositories (holder 6, range 10, speed 20, reload 1.5 s, movement 5.5) and a room manager, so
// shoot controllers listen to the match events as in a match.
class ControlsWorld : public ::testing::Test {
protected:
    ControlsWorld();

    // A character at `position` facing +z: capsule mover, character, info, score, shoot, movement
    // and animation controllers, an animator, a weapon slot in front of it and an aim line
    // (template aspect ratio 0.12). Its first frame has not run yet.
    Fighter* SpawnCharacter(const std::string& name, Engine::Vector3 position);
    // A bot with its input holder and without a brain, so the test steers it.
    Development::Character::MockPlayerController* MakeBot(Fighter* character);
    // The player, driven by `input`, seen through a rig turned by `yaw` and pitched by `pitch`.
    Engine::CameraRig* MakePlayer(Fighter* character, HandInput& input, float yaw = 0, float pitch = 57);
    // Mounts a test weapon ("TestWeapons\\Pistol", "...\\Fan", "...\\Quad") from its template.
    Development::Weapons::ProjectileWeapon* Arm(Fighter* character, const std::string& weaponTemplate);
    // Announces every spawned character and starts the match (their enemy lists are taken now).
    void StartMatch();

    TestRuntime t;
    Engine::PhysicsWorld* world = nullptr;
    Development::Room::RoomManager* rooms = nullptr;
    // The character built in code, as a template, so every part finds the others on creation.
    std::unique_ptr<Engine::SceneObject> fighterTemplate;
};

}  // namespace Testing
