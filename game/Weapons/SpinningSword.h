#pragma once
#include "Interface/IDamageable.h"
#include "Weapons/IOwnedBy.h"
#include "engine/core/SceneObject.h"

namespace Engine {
class Collider;
}
namespace Development::Character {
class Character;
}

namespace Development::Weapons {

// A blade that circles its owner at the height of the owner's centre and hurts whoever it
// touches; it goes with its owner's death.
class SpinningSword : public Engine::Component, public Interface::IDamageable, public IOwnedBy {
public:
    int BaseDamage = 0;
    float Distance = 0;        // orbit radius, world units
    float RotationSpeed = 0;   // degrees per second
    Engine::Vector3 RotationVector{0, 0, 1};  // from the owner toward the sword, unit length

    int GetBaseDamage() const override { return BaseDamage; }
    void SetBaseDamage(int value) override { BaseDamage = value; }
    int GetDamage() override { return BaseDamage; }
    DamageType GetDamageType() const override { return damageType; }
    void SetDamageType(DamageType value) override { damageType = value; }
    Engine::SceneObject* GetOwner() const override { return owner.Get(); }
    // Also keeps physics from pairing the blade with its owner.
    void SetOwner(Engine::SceneObject* value) override;

    void VisitFields(Engine::FieldVisitor& v) override {
        v("BaseDamage", BaseDamage);
        v("Distance", Distance);
        v("RotationSpeed", RotationSpeed);
    }
    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;
    void OnTriggerEnter(Engine::Collider& other) override;

private:
    void OnDie(Character::Character* character, Interface::IDamageable* source);
    Engine::Collider* OwnerCollider();

    Engine::Ref<Engine::Collider> collider;
    Engine::Ref<Engine::SceneObject> owner;
    Engine::Ref<Engine::Collider> ownerCollider;  // looked up on the owner at first use
    DamageType damageType = DamageType::Simple;
};

}  // namespace Development::Weapons
