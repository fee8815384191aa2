/*
 * A pure interface whose implementers receive an IDamageable pointer through one call.
 */
#pragma once

namespace Development::Interface {
class IDamageable;
}

namespace Development::Character {

class ITakeDamage {
public:
    virtual ~ITakeDamage() = default;
    virtual void TakeDamage(Interface::IDamageable* damageable) = 0;
};

}  // namespace Development::Character
