#pragma once

namespace Engine {
class Runtime;
}
namespace Development::Character {
class Character;
}

namespace Development::Room {

// The one active character whose IsPlayer is set, or null when there is none. Two such
// characters are a programming error (InvalidOperationException).
Character::Character* FindActivePlayer(Engine::Runtime& runtime);

}  // namespace Development::Room
