#pragma once
#include "Room/Room.h"

namespace Development::Room {

// The mode in which fallen characters come back. It has no end of its own: the match runs until
// the player leaves it, and the leaving finishes it (once).
class DeathmatchRoom : public Room {
public:
    // Set by the match screens when the player continues after a death; reported at the finish.
    bool IsContinueUsed = false;

    // Announces the start, then remembers the player's character.
    void StartMatch() override;
    // Once: switches every character off and announces the finish with the player as winner.
    void FinishMatch() override;
    // The player's character found at the start (null before it, or when there is none).
    Character::Character* Player() const { return player.Get(); }

    void Awake() override;

private:
    Engine::Ref<Character::Character> player;
};

}  // namespace Development::Room
