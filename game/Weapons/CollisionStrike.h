#pragma once
#include <vector>

#include "Interface/IDamageable.h"
#include "Weapons/IOwnedBy.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/IControllerColliderHitHandler.h"

namespace Development::Character {
class Character;
}

namespace Development::Weapons {

// On a character: whoever its mover runs into is pushed away on every touching step and hurt
// BaseDamage at most once per StrikeInterval.
class CollisionStrike : public Engine::Component,
                        public Interface::IDamageable,
                        public IOwnedBy,
                        public Engine::IControllerColliderHitHandler {
public:
    static constexpr float StrikeInterval = 0.1f;  // seconds between a touch and its damage

    int BaseDamage = 0;
    float Force = 0;  // knockback strength

    int GetBaseDamage() const override { return BaseDamage; }
    void SetBaseDamage(int value) override { BaseDamage = value; }
    int GetDamage() override { return BaseDamage; }
    DamageType GetDamageType() const override { return damageType; }
    void SetDamageType(DamageType value) override { damageType = value; }
    Engine::SceneObject* GetOwner() const override { return owner.Get(); }
    void SetOwner(Engine::SceneObject* value) override { owner = Engine::Ref<Engine::SceneObject>(value); }

    // True while a strike on `character` waits for its interval.
    bool IsPending(const Character::Character& character) const;

    void VisitFields(Engine::FieldVisitor& v) override {
        v("BaseDamage", BaseDamage);
        v("Force", Force);
    }
    void OnDisable() override;
    void OnControllerColliderHit(const Engine::ControllerColliderHit& hit) override;

private:
    struct Struck {
        Engine::Ref<Character::Character> character;
        bool pending = false;
    };
    Struck& Entry(Character::Character& character);
    Engine::Routine DoDamage(Engine::Ref<Character::Character> character);

    // Everyone struck so far. Exists from construction: a touch can come before the first frame.
    std::vector<Struck> struck;
    Engine::Ref<Engine::SceneObject> owner;
    DamageType damageType = DamageType::Simple;
};

}  // namespace Development::Weapons
