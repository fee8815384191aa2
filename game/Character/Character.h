#pragma once
#include <string>
#include <vector>

#include "Bots/BotDifficulty.h"
#include "Character/ITakeDamage.h"
#include "Events/Event.h"
#include "Weapons/DamageType.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Vector3.h"

namespace Engine {
class Canvas;
class Collider;
class MeshRenderer;
}  // namespace Engine

namespace Development::UI {
class CanvasAboveCharacter;
}

namespace Development::Character {

class PlayerInfo;
class CharacterFx;
class Invisibility;
class Score;
class ShootController;
class PlayerController;

// (previous, new)
using HealthChangeHandler = Events::Event<int, int>;

// The root component of every fighter, player or bot: health and maximum health with their
// notifications, damage intake, death and respawn, immunities and activation.
class Character : public Engine::Component, public ITakeDamage {
public:
    static constexpr int BaseMaxHealth = 100;

    HealthChangeHandler OnHealthChanged;
    HealthChangeHandler OnMaxHealthChanged;

    std::string Name;  // catalogue name ("Bob"); the value repositories look characters up by it
    bool IsDead = false;
    bool IsPlayer = false;
    Engine::Ref<Engine::Collider> Collider;
    // The overhead panel, found among the children on creation; it leaves them soon after.
    Engine::Ref<UI::CanvasAboveCharacter> CanvasAboveCharacter;
    Engine::Ref<Development::Character::Invisibility> Invisibility;
    Engine::Ref<Development::Character::CharacterFx> CharacterFx;
    Engine::Ref<Development::Character::Score> Score;
    Engine::Ref<Development::Character::ShootController> ShootController;
    Engine::Ref<Development::Character::PlayerController> PlayerController;
    std::vector<Engine::Ref<Engine::MeshRenderer>> Renderers;
    Engine::Ref<Development::Character::PlayerInfo> PlayerInfo;
    Engine::Ref<Engine::SceneObject> CanvasPrefab;
    Engine::Ref<Engine::Canvas> Canvas;  // the player's controls, cloned from CanvasPrefab
    float Lifetime = 0;        // seconds alive in this match (player only)
    float InHideAreaTime = 0;  // seconds hidden in this match (player only)
    bool HaveFireImmunity = false;
    bool HavePoisonImmunity = false;
    std::string LeaveType = "normal";  // "normal" or "leave"
    std::vector<Weapons::DamageType> ImmunityList;

    int GetHealth() const { return health; }
    int GetMaxHealth() const { return maxHealth; }
    // Clamped to 0..max health; always notifies, also when nothing changed.
    void SetHealth(int newHealth);
    // Never below 100; leaves the current health alone.
    void SetMaxHealth(int newHealth);

    void TakeDamage(Interface::IDamageable* damageable) override;
    bool HasImmunity(Weapons::DamageType type) const;
    void AddImmunity(Weapons::DamageType type);
    void RemoveImmunity(Weapons::DamageType type);
    void SetActive(bool state);
    // Shows or hides every renderer of the character; the object stays active.
    void SetRendererState(bool state);
    void Respawn(Engine::Vector3 position);
    // Makes the character a bot of that difficulty (true) or the player (false); called once,
    // right after it is cloned.
    void SetBotState(bool state, Bots::BotDifficulty difficulty);
    // False while hidden from enemies (in grass): bots and auto-aim pass it over. The one read of
    // a character's visibility; a character without Invisibility is always visible.
    bool IsVisible() const;

    void VisitFields(Engine::FieldVisitor& v) override {
        v("Name", Name);
        v("CanvasPrefab", CanvasPrefab);
    }
    void Awake() override;
    void Start() override;
    void Update() override;

    // Resource path of the camera rig template, and the name its clone goes by.
    static constexpr const char* CameraRigResource = "CameraController";
    static constexpr const char* CameraRigCloneName = "CameraController(Clone)";

private:
    void Die(Interface::IDamageable* damageable);
    // The player's camera rig: reused when the scene has one, else cloned from its template.
    void SpawnCamera(Engine::Vector3 spawnPoint, Engine::SceneObject& followed);

    int maxHealth = 0;
    int health = 0;
};

}  // namespace Development::Character
