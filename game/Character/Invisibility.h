#pragma once
#include "engine/core/SceneObject.h"

namespace Engine {
class Canvas;
}
namespace Development::Room {
class RoomManager;
}
namespace Development::UI {
class CircleUnderCharacter;
}

namespace Development::Character {

class Character;

// Hiding in tall grass. Hide zones count the character in and out; while it is inside at least
// one it is hidden (bots do not see it, auto-aim passes it over, it fades out), unless it has
// just shot from there or another hidden character stands within UnmaskingDistance.
class Invisibility : public Engine::Component {
public:
    static constexpr float FadeSeconds = 0.33f;
    // How visible a hidden character is drawn: the player still sees itself.
    static constexpr float PlayerHiddenTransparency = 0.33f;
    static constexpr float BotHiddenTransparency = 0.0f;

    float UnmaskingTime = 2;      // seconds a shot from hiding reveals the shooter
    float UnmaskingDistance = 3;  // hidden characters this close see each other; also the radius
                                  // of the see-through grass around the player
    // A bot's overlay and ground circle, shown only while it is visible (both optional).
    Engine::Ref<Engine::Canvas> canvasAbovePlayer;
    Engine::Ref<UI::CircleUnderCharacter> circleUnderCharacter;

    float CurrentUnmaskingTime = 0;  // seconds left of the reveal after a shot
    bool InHideZone = false;
    bool IsShot = false;
    bool IsVisible = true;
    // Seconds this character has spent hidden in this match, counted while it is in play.
    float HiddenSeconds = 0;

    // The number of hide zones the character stands in. Never below 0: a leave that comes after
    // the count was reset (at a respawn) must not hide a character standing in the open.
    int InvisibilityIterator() const { return invisibilityIterator; }
    void SetInvisibilityIterator(int value);
    void SetInHideZone(bool state);
    void SetVisibilityState(bool state);
    // The character's weapon fired: a shot from hiding reveals it for UnmaskingTime.
    void OnShoot();
    // What the character fades to while hidden.
    float HiddenTransparency() const;

    void VisitFields(Engine::FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    bool HiddenNeighbourNear() const;

    int invisibilityIterator = 0;
    Engine::Ref<Development::Character::Character> character;
    Engine::Ref<Room::RoomManager> roomManager;
};

}  // namespace Development::Character
