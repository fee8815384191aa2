#pragma once
#include "engine/core/SceneObject.h"

namespace Engine {
class Text;
}
namespace Development::Character {
class Character;
}
namespace Development::Interface {
class IDamageable;
}
namespace Development::Room {
class Room;
class RoomManager;
}  // namespace Development::Room

namespace Development::UI {

// The player's kills in this match and the soft coins leaving now would pay.
class KillsAndCoinsPanel : public Engine::Component {
public:
    Engine::Ref<Engine::Text> killsText;
    Engine::Ref<Engine::Text> coinsText;

    // Writes both texts for the player with `kills` kills.
    void UpdateTexts(int kills);

    void VisitFields(Engine::FieldVisitor& v) override;
    void Awake() override;
    void OnDestroy() override;

private:
    void OnMatchStarted(Room::Room* room);
    void OnCharacterDead(Character::Character* character, Interface::IDamageable* source);

    Engine::Ref<Room::RoomManager> roomManager;
    Engine::Ref<Character::Character> player;
};

}  // namespace Development::UI
