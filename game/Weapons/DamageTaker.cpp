/*
 * Finds the first live component, in component order, that implements ITakeDamage. Returns null
 * when the object has none, so callers must check.
 */
#include "Weapons/DamageTaker.h"

#include "Character/ITakeDamage.h"
#include "engine/core/SceneObject.h"

namespace Development::Weapons {

Character::ITakeDamage* FindDamageTaker(Engine::SceneObject& object) {
    for (size_t i = 0; i < object.ComponentCount(); ++i) {
        Engine::Component* c = object.ComponentAt(i);
        if (!c || c->IsDestroyed()) continue;
        if (auto* taker = dynamic_cast<Character::ITakeDamage*>(c)) return taker;
    }
    return nullptr;
}

}  // namespace Development::Weapons
