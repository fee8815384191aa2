#pragma once
#include <cstdint>
#include <unordered_map>

#include "Room/RoomMode.h"
#include "engine/core/SceneObject.h"

namespace Development::Character {
class Character;
}

namespace Development::Room {

class RoomManager;

// The base of the two match modes: starts the match one frame after its own first frame,
// counts how long each character has been alive, and can switch all characters off.
class Room : public Engine::Component {
public:
    Development::Room::RoomMode RoomMode = Development::Room::RoomMode::Any;
    // Seconds alive in this match, by the character's InstanceId (never reused, unlike its
    // address: a character made where a gone one lived starts from 0); dead characters keep their
    // value until they respawn.
    std::unordered_map<uint64_t, float> CharactersLifetime;
    bool IsMatchFinished = false;

    virtual void StartMatch() = 0;
    virtual void FinishMatch() = 0;
    // Character::SetActive(state) for every character of the match, dead or alive.
    void SetCharactersState(bool state);
    // The lifetime of one character (0 without an entry).
    float LifetimeOf(const Character::Character* character) const;

    void Awake() override;
    void Start() override;
    void Update() override;

protected:
    Engine::Ref<RoomManager> roomManager;

private:
    Engine::Routine StartMatchAfter(float seconds);
};

}  // namespace Development::Room
