#include "Bots/BotController.h"

#include <algorithm>
#include <limits>

#include "Bots/IZoneManager.h"
#include "Character/Character.h"
#include "Character/MockPlayerController.h"
#include "Character/PlayerController.h"
#include "Character/ShootController.h"
#include "Character/ICharacterRepository.h"
#include "Managers/GameManager.h"
#include "Managers/IDataManager.h"
#include "Weapons/IWeaponRepository.h"
#include "Managers/PickupManager.h"
#include "Room/Room.h"
#include "Room/RoomManager.h"
#include "engine/core/Runtime.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/physics/PhysicsWorld.h"

namespace Development::Bots {

namespace {

constexpr float StartMaxStrafeTime = 0.85f;
constexpr float StartMinStrafeTime = 0.3f;

BotStateKind MovingStateFor(BotDifficulty difficulty) {
    return difficulty == BotDifficulty::Easy ? BotStateKind::EasyMovingState : BotStateKind::MiddleMovingState;
}

BotStateKind AttackStateFor(BotDifficulty difficulty) {
    return difficulty == BotDifficulty::Easy ? BotStateKind::EasyAttackState : BotStateKind::AttackState;
}

Engine::Ref<IZoneManager> ZoneHandle(IZoneManager* zone) {
    return Engine::Ref<IZoneManager>(zone, dynamic_cast<const Engine::Object*>(zone));
}

}  // namespace

BotController::~BotController() = default;

void BotController::Awake() {
    Engine::Runtime& runtime = GetRuntime();
    pickupManager = Engine::Ref<Managers::PickupManager>(runtime.FindObjectOfType<Managers::PickupManager>());
    roomManager = Engine::Ref<Room::RoomManager>(runtime.FindObjectOfType<Room::RoomManager>());
    zoneManager = ZoneHandle(runtime.FindObjectOfType<IZoneManager>());
    character = Engine::Ref<Development::Character::Character>(GetComponent<Development::Character::Character>());
    navigationAgent = Engine::Ref<Engine::NavMeshAgent>(GetComponent<Engine::NavMeshAgent>());
    movement = Engine::Ref<Development::Character::PlayerController>(GetComponent<Development::Character::PlayerController>());
    if (movement) input = dynamic_cast<Development::Character::MockPlayerController*>(movement->GetPlayerController());
    shootController = Engine::Ref<Development::Character::ShootController>(GetComponent<Development::Character::ShootController>());
    laneMask = Engine::PhysicsWorld::AllLayers & ~runtime.GetLayers().GetMask({"Player", "Projectile"});
}

void BotController::Start() {
    MaxStrafeTime = StartMaxStrafeTime;
    MinStrafeTime = StartMinStrafeTime;
    // The searches' scratch lists at the size of a match, so that frames do not grow them.
    const size_t characters = std::max<size_t>(roomManager ? roomManager->Characters.size() : 0, ExpectedCharacters);
    takenGems.reserve(characters);
    peers.reserve(characters);
    Managers::GameManager* gameManager = Managers::GameManager::Instance();
    if (!gameManager) gameManager = GetRuntime().CreateObject("GameManager").AddComponent<Managers::GameManager>();
    if (gameManager->EnableBotMove) Switch(movingState, MovingStateFor(BotDifficulty), MovingStateStr);
    if (gameManager->EnableBotAttack) Switch(attackState, AttackStateFor(BotDifficulty), AttackStateStr);
}

void BotController::OnDestroy() {
    // The states drop their subscriptions with themselves.
    movingState.Replace(BotStateKind::None);
    attackState.Replace(BotStateKind::None);
}

void BotController::Update() {
    Development::Character::MockPlayerController* holder = PlayerController();
    MoveDirection = holder ? holder->MovingResultVector : Engine::Vector3::Zero();
    gathered.valid = false;
    inUpdate = true;
    if (BotState* state = attackState.Get()) {
        const BotStateKind next = state->Update();
        if (next != BotStateKind::None) Switch(attackState, next, AttackStateStr);
    }
    if (BotState* state = movingState.Get()) {
        const BotStateKind next = state->Update();
        if (next != BotStateKind::None) Switch(movingState, next, MovingStateStr);
    }
    inUpdate = false;
    gathered.valid = false;
}

void BotController::Switch(BotStateSlot& slot, BotStateKind kind, std::string& name) {
    BotState* state = slot.Replace(kind);
    if (!state) return;
    // Renewals are the common case: the name is rewritten only when the kind changes.
    const char* typeName = state->TypeName();
    if (name != typeName) name = typeName;
    state->Enter(*this, Host());
}

Development::Character::MockPlayerController* BotController::PlayerController() const {
    if (!input) return nullptr;
    if (!ownInput) return inputOwner ? input : nullptr;
    // The movement controller owns the bot's holder: it is valid while that still holds it.
    const Development::Character::PlayerController* walker = movement.Get();
    return walker && walker->GetPlayerController() == input ? input : nullptr;
}

void BotController::UseInput(Development::Character::MockPlayerController* holder, const Engine::Object* owner) {
    input = holder;
    ownInput = false;
    inputOwner = Engine::Ref<Engine::Object>(const_cast<Engine::Object*>(owner));
}

void BotController::ZoneManagerAppeared(IZoneManager& zone) { zoneManager = ZoneHandle(&zone); }

Engine::SceneObject* BotController::GetTarget() const {
    if (const auto* gems = movingState.As<FindScoreGemState>()) return gems->SelectedGemObject();
    if (const auto* easy = movingState.As<EasyMovingState>()) return easy->SelectedGemObject();
    return nullptr;
}

void BotController::SetDestination(Engine::Vector3 target, float stopDistance) {
    Engine::NavMeshAgent* agent = navigationAgent.Get();
    if (!agent) return;
    agent->SetStoppingDistance(stopDistance);
    // The agent replans from where the bot stands whenever it is read after a move, so naming
    // the same goal again needs no plan of its own. A goal that had no path stays as it was set
    // (the goal or the ground beside it) and is planned again as soon as the bot moves.
    if (destinationSet && requestedDestination == target) return;
    requestedDestination = target;
    destinationSet = true;
    if (agent->SetDestination(target)) return;
    // A goal just off the walkable ground (an enemy pressed against a rock, a kit dropped in a
    // corner) is walked to from the nearest ground beside it; without this every chaser would
    // stand still until the goal moves.
    const Engine::NavigationSystem* navigation = GetRuntime().GetSystem<Engine::NavigationSystem>();
    if (!navigation) return;
    if (const auto ground = navigation->SamplePosition(target, GoalSnapDistance); ground && !(*ground == target))
        agent->SetDestination(*ground);
}

bool BotController::Unstick() {
    // Strafes and pushes ignore the navigation mesh and may leave a bot in a gap the mesh does not
    // cover, where no path starts: it steps back onto the nearest walkable ground.
    const Engine::NavigationSystem* navigation = GetRuntime().GetSystem<Engine::NavigationSystem>();
    Development::Character::MockPlayerController* input = PlayerController();
    if (!navigation || !input) return false;
    const Engine::Vector3 here = Host().Position();
    if (navigation->SamplePosition(here, navigation->Settings().SnapDistance)) return false;  // on the ground: really no way
    const auto ground = navigation->SamplePosition(here, GoalSnapDistance);
    if (!ground) return false;
    Engine::Vector3 step = *ground - here;
    step.y = 0;
    input->MovingResultVector = step;
    return true;
}

bool BotController::LaneClear(float distance, float length) {
    const Engine::SceneObject& self = Host();
    const Engine::Vector3 position = self.Position();
    const Engine::Vector3 forward = self.Forward();
    const uint64_t frame = GetRuntime().GetTime().FrameCount();
    if (!(lane.frame == frame && lane.position == position && lane.forward == forward && lane.length >= length)) {
        lane.frame = frame;
        lane.position = position;
        lane.forward = forward;
        lane.side = self.Right() * 0.45f;
        lane.length = length;
        lane.leftCast = lane.rightCast = false;
    }
    // Either blocked ray settles the answer, so the side that was blocked last goes first: a bot
    // beside a wall usually finds it again on the same side.
    const bool first = rightFirst;
    if (!(LaneRay(first) > distance)) return false;
    if (LaneRay(!first) > distance) return true;
    rightFirst = !first;
    return false;
}

float BotController::LaneRay(bool right) {
    float& hit = right ? lane.right : lane.left;
    bool& cast = right ? lane.rightCast : lane.leftCast;
    if (cast) return hit;
    cast = true;
    hit = std::numeric_limits<float>::infinity();
    Engine::PhysicsWorld* world = GetRuntime().GetSystem<Engine::PhysicsWorld>();
    if (!world || !(lane.length > 0.0f)) return hit;
    const Engine::Vector3 raised = lane.position + Engine::Vector3{0.0f, 0.3f, 0.0f};
    const Engine::Vector3 from = right ? raised + lane.side : raised - lane.side;
    ++laneRays;
    if (auto ray = world->Raycast(from, lane.forward, lane.length, laneMask, Engine::QueryTriggerInteraction::Ignore))
        hit = ray->distance;
    return hit;
}

bool BotController::InBattleRoyale() {
    if (!cachedRoom) {
        // Without a room in the scene the room manager searches the scene on every call: once a
        // frame is enough.
        const uint64_t frame = GetRuntime().GetTime().FrameCount();
        if (roomSearchFrame == frame) return false;
        roomSearchFrame = frame;
        Room::RoomManager* rooms = roomManager.Get();
        if (!rooms) return false;
        cachedRoom = Engine::Ref<Room::Room>(rooms->CurrentRoom());
    }
    const Room::Room* room = cachedRoom.Get();
    return room && room->RoomMode == Room::RoomMode::BattleRoyale;
}

void BotController::RefreshPeers() {
    Room::RoomManager* rooms = roomManager.Get();
    if (!rooms) return;
    const auto& characters = rooms->Characters;
    if (peersKnown == characters.size()) return;
    if (characters.size() < peersKnown) peersKnown = 0;  // the list was replaced
    // The room only appends; a bot has its controller before it is announced and listed.
    peers.resize(characters.size());
    for (size_t i = peersKnown; i < characters.size(); ++i)
        peers[i] = Engine::Ref<BotController>(characters[i] ? characters[i]->GetComponent<BotController>() : nullptr);
    peersKnown = characters.size();
}

const std::vector<Engine::Ref<BotController>>& BotController::Peers() {
    RefreshPeers();
    return peers;
}

THICKET_COMPONENT(BotController)

}  // namespace Development::Bots
