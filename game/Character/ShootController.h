#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/SceneObject.h"

namespace Development::Weapons {
class Weapon;
class ProjectileWeapon;
}  // namespace Development::Weapons
namespace Development::Interface {
class IDamageable;
}
namespace Development::Room {
class Room;
class RoomManager;
}  // namespace Development::Room

namespace Development::Character {

class Character;
class IPlayerController;
class PlayerController;
class CharacterAnimationController;

// The link between a character and its weapon: mounts it, turns attack requests into shots and
// hits into damage, finishes a reload after a kill, and after every frame turns the character
// toward the nearest visible enemy in range, leading a moving target.
class ShootController : public Engine::Component {
public:
    Engine::Ref<Weapons::Weapon> Weapon;
    Engine::Ref<Engine::SceneObject> WeaponSlot;  // where the weapon is mounted (a hand)
    bool LookingAtEnemy = false;  // auto-aim turned the character this frame

    ~ShootController() override;

    // Mounts a weapon: a template is cloned into the weapon slot, a weapon already in a scene
    // is used as it is. The previous weapon's object is destroyed.
    void SetWeapon(Weapons::Weapon* weapon);
    void SetPlayerController(IPlayerController* controller);
    // None once the controller is gone: a component controller when it is destroyed, a bot's
    // input holder when the character's movement controller no longer holds it.
    IPlayerController* GetPlayerController() const;
    Engine::Routine Shoot();
    // The direction (not normalised) along which a projectile at speed `speed` from `shooter`
    // meets a target at `target` moving at constant `velocity`; zero when both intercept times
    // lie in the past, not a number when the target outruns the projectile sideways.
    static Engine::Vector3 CalculateInterceptCourse(Engine::Vector3 target, Engine::Vector3 velocity,
                                                    Engine::Vector3 shooter, float speed);
    // The nearest living, visible enemy whose distance lies in [minimum, maximum], the first of
    // equally near ones; none without an enemy list.
    Character* FindNearestEnemy(float minimum, float maximum) const;
    const std::vector<Engine::Ref<Character>>& Enemies() const { return enemies; }

    void VisitFields(Engine::FieldVisitor& v) override { v("WeaponSlot", WeaponSlot); }
    void Awake() override;
    void OnDestroy() override;
    void LateUpdate() override;

private:
    void OnControllerInited(IPlayerController* controller);
    void OnAttack(bool attack);
    void WeaponOnHit(Weapons::Weapon* weapon, Engine::SceneObject* target, Engine::Vector3 point);
    void OnCharacterDead(Character* character, Interface::IDamageable* damageable);
    void OnMatchStarted(Room::Room* room);

    IPlayerController* playerController = nullptr;
    Engine::Ref<Engine::Object> controllerLiveness;  // set when the controller is an engine object
    bool tracksLiveness = false;
    Engine::Ref<CharacterAnimationController> animationController;
    Engine::Ref<PlayerController> controller;
    Engine::Ref<Character> character;
    Engine::Ref<Room::RoomManager> roomManager;
    std::vector<Engine::Ref<Character>> enemies;
    // For searches through the room's grid: each room index's place in `enemies` (-1: not an
    // enemy), valid while the grid's list is the one the enemies were taken from.
    std::vector<int32_t> enemyPlace;
    uint64_t enemiesFromList = 0;  // the grid's ListChanges() then
    // The weapon the aim last led its target for, and the same weapon as a projectile launcher
    // (null when it is not one), so that the cast is made once per weapon, not once per aim.
    Engine::Ref<const Weapons::Weapon> aimedWith;
    const Weapons::ProjectileWeapon* aimedProjectiles = nullptr;
    bool listening = false;
};

}  // namespace Development::Character
