#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Bots/BotDifficulty.h"
#include "Bots/BotStateSlot.h"
#include "engine/core/SceneObject.h"

namespace Engine {
class NavMeshAgent;
}
namespace Development::Character {
class Character;
class MockPlayerController;
class PlayerController;
class ShootController;
}  // namespace Development::Character
namespace Development::Room {
class Room;
class RoomManager;
}  // namespace Development::Room
namespace Development::Managers {
class PickupManager;
}

namespace Development::Bots {

class IZoneManager;

// The brain of a character that is not the player: every frame it runs an attack state (when to
// pull the trigger) and a moving state (where to go), which write the bot's input holder; the bot
// then walks and shoots through the same components as the player. Added by
// Character::SetBotState; the states are made at its first frame, by difficulty, when the game
// manager lets bots move and attack.
class BotController : public Engine::Component {
public:
    // Decides before the movement controller reads the input in the same frame.
    static constexpr int ExecutionOrder = -2;
    // World units: how far off the walkable ground a goal, or a bot that strayed, is brought
    // back onto it.
    static constexpr float GoalSnapDistance = 3.0f;
    // A match's usual number of characters: the searches' scratch lists start this large.
    static constexpr size_t ExpectedCharacters = 16;

    Bots::BotDifficulty BotDifficulty = Bots::BotDifficulty::Middle;
    std::string MovingStateStr;  // type name of the moving state, for inspection
    std::string AttackStateStr;  // type name of the attack state, for inspection
    Engine::Vector3 MoveDirection;  // the input's move vector as the previous frame left it
    float MaxStrafeTime = 0;        // seconds; 0.85 from the first frame
    float MinStrafeTime = 0;        // seconds; 0.3 from the first frame
    bool IsStrafing = false;
    Engine::Vector3 HorStrafeDir;   // sideways part of the strafe
    Engine::Vector3 VertStrafeDir;  // forward or backward part
    Engine::Vector3 RandomPlace;    // the wandering goal; zero: none drawn yet

    ~BotController() override;

    Engine::Vector3 StrafeDir() const { return HorStrafeDir + VertStrafeDir; }
    float StrafeTime() const { return strafeTime; }
    // The gem object the moving state is heading for, when it is a gem-seeking state; other bots
    // leave that gem alone.
    Engine::SceneObject* GetTarget() const;

    Development::Character::Character* Character() const { return character.Get(); }
    Development::Room::RoomManager* RoomManager() const { return roomManager.Get(); }
    Engine::NavMeshAgent* NavigationAgent() const { return navigationAgent.Get(); }
    // The input holder the states write; null once its owner let go of it.
    Development::Character::MockPlayerController* PlayerController() const;
    Development::Character::ShootController* ShootController() const { return shootController.Get(); }
    Development::Managers::PickupManager* PickupManager() const { return pickupManager.Get(); }
    // The world's zone manager: found when the bot is created, or handed over by a zone manager
    // that comes later (Battle Royale creates it at the room's first frame); never searched for
    // in a frame. Null in Deathmatch.
    IZoneManager* ZoneManager() const { return zoneManager.Get(); }
    void ZoneManagerAppeared(IZoneManager& zone);

    // Drives another input holder than the movement controller's (the player's autoplay): valid
    // while `owner` lives.
    void UseInput(Development::Character::MockPlayerController* input, const Engine::Object* owner);

    BotState* CurrentMovingState() { return movingState.Get(); }
    BotState* CurrentAttackState() { return attackState.Get(); }
    const BotStateSlot& MovingSlot() const { return movingState; }
    const BotStateSlot& AttackSlot() const { return attackState; }

    // Lane rays this controller has cast, for tests and benchmarks.
    uint64_t LaneRays() const { return laneRays; }

    void VisitFields(Engine::FieldVisitor& v) override { v("BotDifficulty", BotDifficulty); }
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    friend class BotState;

    // The two lane rays, reused by the enemy searches the attack and the moving state make from
    // the same place, facing and frame (nothing moves between them). Each ray is cast when a
    // search first needs it: one that hits short of the nearest candidate settles the search.
    struct Lane {
        uint64_t frame = UINT64_MAX;
        Engine::Vector3 position;
        Engine::Vector3 forward;
        Engine::Vector3 side;  // from the middle of the lane to its right ray
        float length = -1;
        float left = 0;   // distance of the first hit, infinite when clear
        float right = 0;
        bool leftCast = false;
        bool rightCast = false;
    };

    void Switch(BotStateSlot& slot, BotStateKind kind, std::string& name);
    // Sets the destination unless it is the goal named last (the agent replans on its own when the
    // bot has moved), so a state that names the same goal every frame plans once. A goal with no
    // path is replaced by the nearest walkable ground within GoalSnapDistance.
    void SetDestination(Engine::Vector3 target, float stopDistance);
    // Off the walkable ground (where no path can start) the bot heads for the nearest ground;
    // true when it does.
    bool Unstick();
    // Whether the lane ahead, as far as `length`, is clear of anything for `distance`: both rays
    // from 0.3 above the bot, 0.45 to its left and right, along its forward direction.
    bool LaneClear(float distance, float length);
    float LaneRay(bool right);
    bool InBattleRoyale();

    BotStateSlot movingState;
    BotStateSlot attackState;
    float strafeTime = 0;  // seconds left of the current strafe
    Engine::Ref<Development::Character::Character> character;
    Engine::Ref<Development::Room::RoomManager> roomManager;
    Engine::Ref<Engine::NavMeshAgent> navigationAgent;
    Engine::Ref<Development::Character::PlayerController> movement;
    Development::Character::MockPlayerController* input = nullptr;
    Engine::Ref<Engine::Object> inputOwner;  // set when the holder is not the movement controller's
    bool ownInput = true;
    Engine::Ref<Development::Character::ShootController> shootController;
    Engine::Ref<Development::Managers::PickupManager> pickupManager;
    Engine::Ref<IZoneManager> zoneManager;
    bool destinationSet = false;
    Engine::Vector3 requestedDestination;
    Lane lane;
    bool rightFirst = false;  // the lane's right ray is cast before the left one
    uint32_t laneMask = 0;
    Engine::Ref<Development::Room::Room> cachedRoom;
    uint64_t roomSearchFrame = UINT64_MAX;
    // One handle per entry of the room manager's Characters (empty for characters without a
    // controller), so the free-gem test need not search components.
    std::vector<Engine::Ref<BotController>> peers;
    // The enemy search's nearest candidate. Within one Update the states look around from the
    // same place with nothing moving in between, so the nearest found by the widest search
    // serves the narrower ones too; outside Update (a state driven on its own) every search
    // looks afresh.
    struct InReach {
        Development::Character::Character* character;
        float distance;
        size_t index;  // in the room's list: the first listed wins a tie
    };
    struct Gathered {
        bool valid = false;
        bool limited = true;
        float radius = 0;  // of the search that looked, when limited
        InReach nearest{nullptr, 0.0f, 0};  // none: nobody available in reach
    };
    Gathered gathered;
    // Scratch of the free-gem search, kept so that it does not allocate once warm.
    std::vector<const Engine::SceneObject*> takenGems;
    bool inUpdate = false;
    uint64_t laneRays = 0;
    size_t peersKnown = 0;
    void RefreshPeers();
    const std::vector<Engine::Ref<BotController>>& Peers();
};

}  // namespace Development::Bots
