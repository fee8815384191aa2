#pragma once

namespace Engine {
class SceneObject;
}
namespace Development::Character {
class ITakeDamage;
}

namespace Development::Weapons {

// The component of `object` that takes damage (a character, a prop), or null.
Character::ITakeDamage* FindDamageTaker(Engine::SceneObject& object);

}  // namespace Development::Weapons
