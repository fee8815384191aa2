#include "Bots/BotState.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "Bots/BotController.h"
#include "Bots/IZoneManager.h"
#include "Character/Character.h"
#include "Character/MockPlayerController.h"
#include "Managers/PickupManager.h"
#include "Pickups/AidKit.h"
#include "Pickups/ScoreGemPickup.h"
#include "Room/RoomManager.h"
#include "engine/core/Runtime.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/PhysicsWorld.h"

namespace Development::Bots {

namespace {

// A strafe leg starts with its forward part 5 units long: the input only gives a direction.
constexpr float StrafeLength = 5.0f;
// Within this distance of the enemy a strafe leg backs off.
constexpr float BackOffDistance = 2.0f;
// Free sideways and forward room a random strafe wants before it turns around.
constexpr float StrafeClearance = 1.5f;
constexpr float StrafeStopDistance = 0.05f;
// Wander goals: whole numbers from -20 to 19 (the upper bound excluded).
constexpr int WanderFrom = -20;
constexpr int WanderTo = 20;
constexpr float WanderArrived = 0.5f;

}  // namespace

BotState::BotState(float enemySearchRadius, float stoppingDistInFrontEnemy)
    : enemySearchRadius(enemySearchRadius), stoppingDistInFrontEnemy(stoppingDistInFrontEnemy) {}

BotState::~BotState() = default;

void BotState::Enter(BotController& owner, Engine::SceneObject& self) {
    controller = &owner;
    bot = Engine::Ref<Engine::SceneObject>(&self);
    character = Engine::Ref<Character::Character>(owner.Character());
    roomManager = Engine::Ref<Room::RoomManager>(owner.RoomManager());
    playerController = owner.PlayerController();
    navMeshAgent = Engine::Ref<Engine::NavMeshAgent>(owner.NavigationAgent());
    pickupManager = Engine::Ref<Managers::PickupManager>(owner.PickupManager());
}

Character::MockPlayerController* BotState::Input() const {
    if (!controller || !playerController) return nullptr;
    return controller->PlayerController() == playerController ? playerController : nullptr;
}

bool BotState::CharacterIsAvailable(const Character::Character* c) const {
    return c && bot && &c->Host() != bot.Get() && !c->IsDead && c->IsVisible();
}

void BotState::SetTarget(Engine::Vector3 target, float stopDistance) {
    if (controller) controller->SetDestination(target, stopDistance);
}

bool BotState::GatherEnemies(float inRadius) {
    Room::RoomManager* rooms = roomManager.Get();
    const Engine::SceneObject* self = bot.Get();
    if (!rooms || !self || !controller) return false;
    const bool limited = inRadius >= 0.0f;
    BotController::Gathered& gathered = controller->gathered;
    // The nearest found earlier in this Update by a search at least as wide serves as it is:
    // the search below keeps it only when it lies strictly inside its own radius.
    if (controller->inUpdate && gathered.valid && (!gathered.limited || (limited && inRadius <= gathered.radius)))
        return true;
    const float limitSq = inRadius * inRadius;
    const Engine::Vector3 position = self->Position();
    BotController::InReach nearest{nullptr, 0.0f, 0};
    auto consider = [&](size_t index, Character::Character* candidate) __attribute__((always_inline)) {
        if (!CharacterIsAvailable(candidate)) return;
        const float dSq = (candidate->Host().Position() - position).SqrMagnitude();
        if (limited && dSq > limitSq * 1.001f) return;  // clearly out of reach: no root needed
        if (nearest.character && dSq > nearest.distance * nearest.distance * 1.001f) return;  // clearly farther
        const float d = std::sqrt(dSq);
        if (limited && !(d < inRadius)) return;  // strictly nearer, also after rounding
        // Of equally near ones the first listed.
        if (!nearest.character || d < nearest.distance || (d == nearest.distance && index < nearest.index))
            nearest = {candidate, d, index};
    };
    const auto& characters = rooms->Characters;
    if (limited) {
        rooms->Grid().ForEachNear(characters, position, inRadius, consider);
    } else {
        for (size_t i = 0; i < characters.size(); ++i) consider(i, characters[i].Get());
    }
    gathered = {controller->inUpdate, limited, inRadius, nearest};
    return true;
}

Character::Character* BotState::GetClosestEnemy(float inRadius) {
    if (!GatherEnemies(inRadius)) return nullptr;
    // The nearest available character within the radius: if the lane is not clear for it, it
    // is clear for nobody farther either.
    const BotController::InReach& nearest = controller->gathered.nearest;
    if (!nearest.character || (inRadius >= 0.0f && !(nearest.distance < inRadius))) return nullptr;
    // The rays reach just that far, so every search of the frame (all have this same nearest)
    // reads the same two.
    return controller->LaneClear(nearest.distance, nearest.distance) ? nearest.character : nullptr;
}

void BotState::Move(Engine::SceneObject* target) {
    if (!target) return;
    const bool enemy = target->CompareTag("Player");
    if (Character::MockPlayerController* input = Input()) input->SetIsAiming(enemy);
    Move(target->Position(), enemy);
}

void BotState::Move(Engine::Vector3 position, bool toEnemy) {
    Character::MockPlayerController* input = Input();
    const Engine::SceneObject* self = bot.Get();
    if (!input || !self || !controller) return;
    input->MovingResultVector = Engine::Vector3::Zero();
    Engine::NavMeshAgent* agent = navMeshAgent.Get();
    if (!agent || !agent->HasPath()) {
        controller->Unstick();  // no way there: stand still this frame, unless off the ground
        return;
    }

    BotController& c = *controller;
    const Engine::Vector3 strafe = c.StrafeDir();
    const Engine::Vector3 here = self->Position();
    const float d = Engine::Vector3::Distance(here, position);
    if (c.IsStrafing) c.strafeTime -= c.GetRuntime().GetTime().DeltaTime();
    if (c.strafeTime <= 0.0f) {
        c.IsStrafing = false;
        c.strafeTime = c.GetRuntime().GetRandom().Range(c.MinStrafeTime, c.MaxStrafeTime);
    }

    Engine::Vector3 moveVector;
    if (toEnemy) {
        if (!c.IsStrafing) {
            const float stop = stoppingDistInFrontEnemy;
            if (d > stop) HorStrafe(Engine::Vector3::Zero());
            if (d < stop) HorStrafe(GetRandomHorStrafe());
            if (d > stop)
                VertStrafe(self->Forward() * StrafeLength);
            else if (d <= BackOffDistance)
                VertStrafe(-self->Forward() * StrafeLength);
            else
                VertStrafe(GetRandomVertStrafe());
            // The strafe vector itself, taken as a point: the next frame's state names its own goal.
            SetTarget(c.StrafeDir(), StrafeStopDistance);
        }
        moveVector = strafe;
    } else if (c.IsStrafing) {
        moveVector = strafe;  // a running strafe goes on to its end
    } else {
        moveVector = agent->SteeringTarget() - here;
    }
    input->MovingResultVector = moveVector;
}

void BotState::HorStrafe(Engine::Vector3 dir) {
    if (!controller) return;
    controller->IsStrafing = true;
    controller->HorStrafeDir = dir;
}

void BotState::VertStrafe(Engine::Vector3 dir) {
    if (!controller) return;
    controller->IsStrafing = true;
    controller->VertStrafeDir = dir;
}

Engine::Vector3 BotState::GetRandomHorStrafe() { return bot ? RandomStrafe(bot->Right()) : Engine::Vector3::Zero(); }

Engine::Vector3 BotState::GetRandomVertStrafe() { return bot ? RandomStrafe(bot->Forward()) : Engine::Vector3::Zero(); }

Engine::Vector3 BotState::RandomStrafe(Engine::Vector3 axis) {
    if (!controller) return Engine::Vector3::Zero();
    Engine::Runtime& runtime = controller->GetRuntime();
    const Engine::Vector3 dir = axis * (runtime.GetRandom().Value() > 0.5f ? 1.0f : -1.0f);
    Engine::PhysicsWorld* world = runtime.GetSystem<Engine::PhysicsWorld>();
    if (!world) return dir;
    const bool blocked =
        world->Raycast(bot->Position(), dir, StrafeClearance, controller->laneMask, Engine::QueryTriggerInteraction::Ignore)
            .has_value();
    return blocked ? -dir : dir;
}

void BotState::FreeMove() {
    if (!controller) return;
    BotController& c = *controller;
    Engine::Random& random = c.GetRuntime().GetRandom();
    auto draw = [&] {
        const int x = random.Range(WanderFrom, WanderTo);
        const int z = random.Range(WanderFrom, WanderTo);
        c.RandomPlace = {static_cast<float>(x), 0.0f, static_cast<float>(z)};
    };
    if (c.RandomPlace == Engine::Vector3::Zero()) draw();
    if (const Engine::NavMeshAgent* agent = navMeshAgent.Get(); agent && agent->RemainingDistance() <= WanderArrived) draw();
    SetTarget(c.RandomPlace, 0.0f);
    Move(c.RandomPlace, false);
}

bool BotState::InBattleRoyale() const { return controller && controller->InBattleRoyale(); }

Engine::SceneObject* BotState::FindClosestHeal() {
    const Managers::PickupManager* pickups = pickupManager.Get();
    const Engine::SceneObject* self = bot.Get();
    if (!pickups || !self || !controller) return nullptr;
    float best = std::numeric_limits<float>::max();
    Engine::SceneObject* result = nullptr;
    const Engine::Vector3 position = self->Position();
    const bool battleRoyale = InBattleRoyale();
    for (const auto& ref : pickups->AidKits()) {
        const Pickups::AidKit* kit = ref.Get();
        if (!kit || kit->IsUsed()) continue;  // picked up or expired
        if (battleRoyale)
            if (const IZoneManager* zone = controller->ZoneManager(); zone && !zone->ObjectInCurrentZone(kit->Host()))
                continue;
        const float d = Engine::Vector3::Distance(position, kit->Host().Position());
        if (d < best && d <= enemySearchRadius) {
            best = d;
            result = &kit->Host();
        }
    }
    return result;
}

Pickups::ScoreGemPickup* BotState::ClosestFreeGem(bool withZone) {
    const Managers::PickupManager* pickups = pickupManager.Get();
    const Engine::SceneObject* self = bot.Get();
    if (!pickups || !self || !controller) return nullptr;
    float best = std::numeric_limits<float>::max();
    Pickups::ScoreGemPickup* result = nullptr;
    const Engine::Vector3 position = self->Position();
    const bool battleRoyale = withZone && InBattleRoyale();
    // The gems other bots are heading for, gathered once, when the first gem near enough to
    // win asks: few bots have one at any moment, and most gems lie farther than the best so far.
    std::vector<const Engine::SceneObject*>& taken = controller->takenGems;
    bool gathered = false;
    for (const auto& ref : pickups->ScoreGems()) {
        Pickups::ScoreGemPickup* gem = ref.Get();
        if (!gem || !gem->IsActive) continue;
        const Engine::SceneObject* object = &gem->Host();
        if (battleRoyale)
            if (const IZoneManager* zone = controller->ZoneManager(); zone && !zone->ObjectInCurrentZone(*object))
                continue;
        const float d = Engine::Vector3::Distance(position, object->Position());
        if (!(d <= best)) continue;  // the later one of equally near gems wins
        if (!gathered) {
            taken.clear();
            for (const auto& peer : controller->Peers())
                if (const BotController* other = peer.Get())
                    if (const Engine::SceneObject* target = other->GetTarget()) taken.push_back(target);
            gathered = true;
        }
        if (std::find(taken.begin(), taken.end(), object) != taken.end()) continue;  // another bot's
        best = d;
        result = gem;
    }
    return result;
}

void BotState::MoveToZone() {
    if (!controller) return;
    const IZoneManager* zone = controller->ZoneManager();
    if (!zone) return;
    if (Engine::SceneObject* current = zone->CurrentZoneObject()) Move(current);
}

}  // namespace Development::Bots
