#pragma once
#include "Weapons/DamageType.h"

namespace Development::Interface {

// The source of one damage application, as a character takes it.
class IDamageable {
public:
    virtual ~IDamageable() = default;
    // Damage before any roll.
    virtual int GetBaseDamage() const = 0;
    virtual void SetBaseDamage(int value) = 0;
    // Damage of one application; sources with critical hits roll again on every read.
    virtual int GetDamage() = 0;
    virtual Weapons::DamageType GetDamageType() const = 0;
    virtual void SetDamageType(Weapons::DamageType value) = 0;
};

}  // namespace Development::Interface
