/*
 * Searches the active characters for the one marked IsPlayer, and goes on after finding it so that
 * a second one throws instead of being silently ignored.
 */
#include "Room/MatchPlayer.h"

#include "Character/Character.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Runtime.h"

namespace Development::Room {

Character::Character* FindActivePlayer(Engine::Runtime& runtime) {
    Character::Character* found = nullptr;
    for (Character::Character* c : runtime.FindObjectsOfType<Character::Character>()) {
        if (!c->IsPlayer) continue;
        if (found) throw Engine::InvalidOperationException("more than one player character is active");
        found = c;
    }
    return found;
}

}  // namespace Development::Room
