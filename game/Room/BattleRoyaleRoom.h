#pragma once
#include "Room/Room.h"

namespace Development::Interface {
class IDamageable;
}

namespace Development::Room {

// The mode without respawn: the death that leaves one character alive finishes the match.
// The shrinking zone is brought in by ZoneManagerPrefab, cloned at the room's first frame.
class BattleRoyaleRoom : public Room {
public:
    // Template of the zone sequence; none: the match is played without a zone.
    Engine::Ref<Engine::SceneObject> ZoneManagerPrefab;

    void StartMatch() override;
    // Once: the winner is the last character alive (none unless exactly one is).
    void FinishMatch() override;
    Character::Character* Player() const { return player.Get(); }

    void VisitFields(Engine::FieldVisitor& v) override { v("ZoneManagerPrefab", ZoneManagerPrefab); }
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void OnCharacterDead(Character::Character* character, Interface::IDamageable* damageable);

    Engine::Ref<Character::Character> player;
};

}  // namespace Development::Room
