#pragma once
#include "Bots/BotStateKind.h"
#include "engine/core/SceneObject.h"

namespace Engine {
class NavMeshAgent;
}
namespace Development::Character {
class Character;
class MockPlayerController;
}  // namespace Development::Character
namespace Development::Room {
class RoomManager;
}
namespace Development::Managers {
class PickupManager;
}
namespace Development::Pickups {
class ScoreGemPickup;
}

namespace Development::Bots {

class BotController;

// The base of every bot state: the bot's references and the moves the states share (picking the
// closest visible enemy, walking the navigation path, strafing around an enemy, wandering,
// finding aid kits and gems, heading for the zone). A state is a plain object held by its
// BotController, created and entered by it, and destroyed when the controller replaces it; it
// keeps nothing between two objects of its kind.
class BotState {
public:
    // Every state uses these two: enemies are searched within 13 units, and a chased enemy is
    // circled at 5.
    static constexpr float DefaultEnemySearchRadius = 13.0f;
    static constexpr float DefaultStoppingDistInFrontEnemy = 5.0f;

    explicit BotState(float enemySearchRadius = DefaultEnemySearchRadius,
                      float stoppingDistInFrontEnemy = DefaultStoppingDistInFrontEnemy);
    virtual ~BotState();
    BotState(const BotState&) = delete;
    BotState& operator=(const BotState&) = delete;

    // Copies the controller's references and keeps the bot object and the controller, which
    // outlives the state.
    virtual void Enter(BotController& controller, Engine::SceneObject& bot);
    // The next state, or None to stay.
    virtual BotStateKind Update() = 0;
    // The state's full type name ("Development::Bots::AttackState").
    virtual const char* TypeName() const = 0;

    // ---- The shared moves ----
    // c exists, is not this bot, is alive and is not hidden.
    bool CharacterIsAvailable(const Character::Character* c) const;
    // The agent's destination and stopping distance.
    void SetTarget(Engine::Vector3 target, float stopDistance);
    // The closest available character strictly nearer than inRadius (negative: no limit) whose
    // distance the lane the bot faces is clear for: two rays from 0.3 above the bot, 0.45 to its
    // left and right, along its forward direction, as long as that distance.
    Character::Character* GetClosestEnemy(float inRadius);
    // Gathers the available characters strictly nearer than inRadius for the searches of this
    // frame without casting the lane; false without a room, a bot or a controller.
    bool GatherEnemies(float inRadius);
    // Toward an object: aiming and enemy moves when it is tagged "Player".
    void Move(Engine::SceneObject* target);
    // One frame of walking: along the path, or strafing around an enemy (toEnemy); writes the
    // input's move vector. Without a path the bot stands still, unless it has strayed off the
    // walkable ground (a strafe into a gap the navigation mesh leaves out, the hole a destroyed
    // crate leaves): then it steps back onto the nearest ground within 3.
    void Move(Engine::Vector3 position, bool toEnemy);
    void HorStrafe(Engine::Vector3 dir);
    void VertStrafe(Engine::Vector3 dir);
    // The bot's right (forward) direction, randomly flipped, and flipped back when something
    // stands within 1.5 that way.
    Engine::Vector3 GetRandomHorStrafe();
    Engine::Vector3 GetRandomVertStrafe();
    // Wanders between whole-number points of the square -20..19 on x and z.
    void FreeMove();
    // The closest aid kit within the search radius (in Battle Royale only inside the zone).
    Engine::SceneObject* FindClosestHeal();
    // Walks toward the current zone when there is one; the agent's destination stays.
    void MoveToZone();

protected:
    // The closest active gem that no other bot has selected (GetTarget), the later one of equally
    // near gems; with withZone, in Battle Royale only gems inside the current zone.
    Pickups::ScoreGemPickup* ClosestFreeGem(bool withZone);
    // The bot's input holder while the controller still has it.
    Character::MockPlayerController* Input() const;
    // In Battle Royale the controller looks for the zone manager when it has none yet.
    bool InBattleRoyale() const;

    Engine::Ref<Engine::SceneObject> bot;
    Engine::Ref<Engine::NavMeshAgent> navMeshAgent;
    Character::MockPlayerController* playerController = nullptr;  // owned by the bot's movement controller
    Engine::Ref<Character::Character> character;
    BotController* controller = nullptr;  // owns this state
    Engine::Ref<Room::RoomManager> roomManager;

private:
    Engine::Ref<Managers::PickupManager> pickupManager;

protected:
    float enemySearchRadius;
    float stoppingDistInFrontEnemy;

private:
    Engine::Vector3 RandomStrafe(Engine::Vector3 axis);
};

}  // namespace Development::Bots
