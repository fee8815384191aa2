#pragma once
#include "Interface/IDamageable.h"
#include "Weapons/IOwnedBy.h"
#include "engine/core/SceneObject.h"

namespace Development::Character {
class Character;
}

namespace Development::Weapons {

// Damage over time on a character (poison): one application lasts Duration seconds and ticks
// BaseDamage every Delay seconds, the first tick Delay after it starts. A character carries one
// per inflicting owner; the same owner's next hit restarts it.
class PeriodicDamage : public Engine::Component, public IOwnedBy, public Interface::IDamageable {
public:
    // Green bubbles over the victim while the effect runs; cloned under it at the first hit.
    static constexpr const char* LookResource = "Effects\\Poisoned";

    float Duration = 0;  // seconds of one application
    float Delay = 0;     // seconds between ticks; at or below 0, one tick per application
    int BaseDamage = 0;  // per tick

    // Starts the application again from its whole Duration.
    void UpdateEffect();
    void StopEffect();
    bool IsRunning() const { return remainingDuration > 0; }
    float RemainingDuration() const { return remainingDuration; }
    // The bubbles over the victim, or null before the first hit (or without the template).
    Engine::SceneObject* Look() const { return look.Get(); }

    int GetBaseDamage() const override { return BaseDamage; }
    void SetBaseDamage(int value) override { BaseDamage = value; }
    int GetDamage() override { return BaseDamage; }
    DamageType GetDamageType() const override { return damageType; }
    void SetDamageType(DamageType value) override { damageType = value; }
    Engine::SceneObject* GetOwner() const override { return owner.Get(); }
    void SetOwner(Engine::SceneObject* value) override { owner = Engine::Ref<Engine::SceneObject>(value); }

    void VisitFields(Engine::FieldVisitor& v) override {
        v("Duration", Duration);
        v("Delay", Delay);
        v("BaseDamage", BaseDamage);
    }
    void Awake() override;
    void OnEnable() override { StopEffect(); }
    void OnDisable() override { StopEffect(); }
    void OnDestroy() override;
    void Update() override;

private:
    void OnCharacterDead(Character::Character* character, Interface::IDamageable* source);
    void ShowLook(bool shown);

    Engine::Ref<Character::Character> target;
    Engine::Ref<Engine::SceneObject> owner;
    Engine::Ref<Engine::SceneObject> look;
    DamageType damageType = DamageType::Simple;
    float tickTimer = 0;          // seconds since the last tick
    float remainingDuration = 0;  // > 0 while the effect runs
};

}  // namespace Development::Weapons
