#include "Character/ShootController.h"

#include <cmath>

#include "Character/Character.h"
#include "Character/CharacterAnimationController.h"
#include "Character/IPlayerController.h"
#include "Character/PlayerController.h"
#include "Events/EventManager.h"
#include "Room/RoomManager.h"
#include "Weapons/IShooter.h"
#include "Weapons/ProjectileWeapon.h"
#include "engine/core/Runtime.h"

namespace Development::Character {

using Events::EventManager;

ShootController::~ShootController() = default;

void ShootController::Awake() {
    character = Engine::Ref<Character>(GetComponent<Character>());
    controller = Engine::Ref<PlayerController>(GetComponent<PlayerController>());
    animationController = Engine::Ref<CharacterAnimationController>(GetComponent<CharacterAnimationController>());
    roomManager = Engine::Ref<Room::RoomManager>(GetRuntime().FindObjectOfType<Room::RoomManager>());
    // In the menu a weapon is only on show: no match events.
    if (!roomManager) return;
    listening = true;
    EventManager::OnControllerInited.AddListener({this, &ShootController::OnControllerInited});
    EventManager::OnCharacterDead.AddListener({this, &ShootController::OnCharacterDead});
    EventManager::OnMatchStarted.AddListener({this, &ShootController::OnMatchStarted});
}

void ShootController::OnDestroy() {
    if (!listening) return;
    EventManager::OnControllerInited.RemoveListener({this, &ShootController::OnControllerInited});
    EventManager::OnCharacterDead.RemoveListener({this, &ShootController::OnCharacterDead});
    EventManager::OnMatchStarted.RemoveListener({this, &ShootController::OnMatchStarted});
}

void ShootController::SetPlayerController(IPlayerController* value) {
    playerController = value;
    auto* object = dynamic_cast<Engine::Object*>(value);
    tracksLiveness = object != nullptr;
    controllerLiveness = Engine::Ref<Engine::Object>(object);
}

IPlayerController* ShootController::GetPlayerController() const {
    if (!playerController) return nullptr;
    if (tracksLiveness) return controllerLiveness ? playerController : nullptr;
    // A plain input holder lives exactly as long as the movement controller keeps it.
    const PlayerController* movement = controller.Get();
    return movement && movement->GetPlayerController() == playerController ? playerController : nullptr;
}

void ShootController::SetWeapon(Weapons::Weapon* weapon) {
    if (Weapon && Weapon.Get() != weapon) {
        Weapon->OnHit.RemoveListener({this, &ShootController::WeaponOnHit});
        GetRuntime().Destroy(Weapon->Host());
    }
    Weapon.Reset();
    if (!weapon) return;
    Weapons::Weapon* mounted = weapon;
    if (weapon->Host().IsTemplate()) {
        Engine::SceneObject* slot = WeaponSlot ? WeaponSlot.Get() : &Host();
        Engine::SceneObject& clone = GetRuntime().Instantiate(weapon->Host(), slot);
        mounted = clone.GetComponent<Weapons::Weapon>();
        if (!mounted) return;
    }
    Weapon = Engine::Ref<Weapons::Weapon>(mounted);
    if (character && !character->IsPlayer)
        if (auto* projectileWeapon = dynamic_cast<Weapons::ProjectileWeapon*>(mounted)) {
            projectileWeapon->Throwing = false;
            // The clone seated its first projectiles (shown) when it was enabled; hide those too.
            for (const auto& slot : projectileWeapon->ProjectileSlots)
                if (slot)
                    for (auto* seated : slot->GetComponentsInChildren<Weapons::Projectile>(true)) seated->SetRenderer(false);
        }
    mounted->SetOwner(&Host());
    mounted->OnHit.RemoveListener({this, &ShootController::WeaponOnHit});  // once, also when mounted again
    mounted->OnHit.AddListener({this, &ShootController::WeaponOnHit});
    EventManager::OnWeaponSet.Invoke(character.Get(), mounted);
}

void ShootController::OnControllerInited(IPlayerController* initialised) {
    if (!initialised || initialised != playerController || !initialised->OnAttack()) return;
    initialised->OnAttack()->AddListener({this, &ShootController::OnAttack});
}

void ShootController::OnAttack(bool) {
    if (!Weapon || Weapon->CantShoot()) return;
    if (Weapons::IShooter* shooter = Weapon->Shooter()) shooter->SetIsShooting(true);
    StartRoutine(Shoot());
}

// One frame after the shot animation starts; the weapon checks again, so requests repeated
// before the shot lands fire once.
Engine::Routine ShootController::Shoot() {
    if (animationController) animationController->ShootAnim();
    co_await Engine::NextFrame();
    if (Weapon) Weapon->Shoot();
}

void ShootController::WeaponOnHit(Weapons::Weapon* weapon, Engine::SceneObject* target, Engine::Vector3) {
    if (!target || !weapon) return;
    if (auto* hit = target->GetComponent<Character>()) hit->TakeDamage(weapon);
}

void ShootController::OnCharacterDead(Character*, Interface::IDamageable* damageable) {
    if (!Weapon) return;
    Engine::SceneObject* killer = Weapons::OwnerOf(damageable);
    // A running reload completes on its next step. Every controller hears every death: the
    // killer's host is compared before its components are searched.
    if (killer == &Host() && killer->GetComponent<ShootController>() == this) Weapon->CurrentReloadTime = 0;
}

void ShootController::OnMatchStarted(Room::Room*) {
    enemies.clear();
    enemyPlace.clear();
    Room::RoomManager* rooms = roomManager.Get();
    if (!rooms) return;
    const auto& characters = rooms->Characters;
    enemies.reserve(characters.size());
    enemyPlace.reserve(characters.size());
    for (const auto& c : characters) {
        const bool enemy = c && c.Get() != character.Get();
        enemyPlace.push_back(enemy ? static_cast<int32_t>(enemies.size()) : -1);
        if (enemy) enemies.push_back(c);
    }
    enemiesFromList = rooms->Grid().ListChanges();
}

Character* ShootController::FindNearestEnemy(float minimum, float maximum) const {
    if (enemies.empty()) return nullptr;
    const Engine::Vector3 from = Host().Position();
    const float minSq = minimum * minimum, maxSq = maximum * maximum;
    Character* best = nullptr;
    float bestDistance = 0;
    size_t bestPlace = 0;
    // Of equally near enemies the first in the list wins.
    auto consider = [&](Character* enemy, size_t place) __attribute__((always_inline)) {
        if (!enemy || enemy->IsDead || !enemy->IsVisible()) return;
        const float d = (enemy->Host().Position() - from).SqrMagnitude();
        if (d < minSq || d > maxSq) return;
        if (!best || d < bestDistance || (d == bestDistance && place < bestPlace)) {
            best = enemy;
            bestDistance = d;
            bestPlace = place;
        }
    };
    Room::RoomManager* rooms = roomManager.Get();
    const CharacterGrid* grid = rooms ? &rooms->Grid() : nullptr;
    if (grid && grid->ListChanges() == enemiesFromList) {
        // The enemies around this character only; those who came later are not enemies.
        grid->ForEachNear(rooms->Characters, from, std::fabs(maximum), [&](size_t i, Character* c) __attribute__((always_inline)) {
            if (i < enemyPlace.size() && enemyPlace[i] >= 0) consider(c, static_cast<size_t>(enemyPlace[i]));
        });
    } else {
        for (size_t place = 0; place < enemies.size(); ++place) consider(enemies[place].Get(), place);
    }
    return best;
}

Engine::Vector3 ShootController::CalculateInterceptCourse(Engine::Vector3 target, Engine::Vector3 velocity,
                                                          Engine::Vector3 shooter, float speed) {
    const Engine::Vector3 d = target - shooter;
    const float b = Engine::Vector3::Dot(d, velocity);
    const float d2 = d.SqrMagnitude();
    const float disc = b * b - d2 * (velocity.SqrMagnitude() - speed * speed);
    const float r = std::sqrt(disc);  // not a number when disc < 0
    // Each k is the inverse of a time to intercept.
    const float k1 = (-b - r) / d2;
    const float k2 = (r - b) / d2;
    float k;
    if (k1 < 0.0001f) {
        if (k2 < 0.0001f) return Engine::Vector3::Zero();
        k = k2;
    } else if (k2 < 0.0001f) {
        k = k1;
    } else {
        // The larger, k1 on a tie. Comparisons with not-a-number are false, so a negative disc
        // ends here with k = k1, not a number.
        k = k2 > k1 ? k2 : k1;
    }
    return d * k + velocity;
}

void ShootController::LateUpdate() {
    const Weapons::Weapon* weapon = Weapon.Get();
    if (!weapon) {
        // Nothing to aim with; the movement controller turns the character again.
        LookingAtEnemy = false;
        return;
    }
    Character* target = FindNearestEnemy(0.0f, weapon->Range());
    if (!target) {
        LookingAtEnemy = false;
        return;
    }
    LookingAtEnemy = true;
    const Engine::SceneObject* barrel = weapon->GetBarrel();
    weapon->PoseAbove(barrel ? *barrel : weapon->Host());
    const Engine::Vector3 from = barrel ? barrel->Position() : weapon->Host().Position();
    if (aimedWith.Get() != weapon) {
        aimedWith = Engine::Ref<const Weapons::Weapon>(weapon);
        aimedProjectiles = dynamic_cast<const Weapons::ProjectileWeapon*>(weapon);
    }
    const float force = aimedProjectiles ? aimedProjectiles->Force : 0.0f;
    const Engine::Vector3 velocity = target->PlayerController ? target->PlayerController->Velocity() : Engine::Vector3::Zero();
    const Engine::Vector3 aim = CalculateInterceptCourse(target->Host().Position(), velocity, from, force);
    // Rotate keeps the facing for a zero or not-a-number course.
    if (PlayerController* movement = controller.Get()) movement->Rotate({aim.x, 0.0f, aim.z}, 0.25f);
}

THICKET_COMPONENT(ShootController)

}  // namespace Development::Character
