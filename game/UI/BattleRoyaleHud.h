#pragma once
#include <string>

#include "engine/core/SceneObject.h"

namespace Engine {
class Camera;
class Canvas;
class RectTransform;
class Text;
}  // namespace Engine
namespace Development::Environment {
class ZoneManager;
}
namespace Development::Room {
class RoomManager;
}

namespace Development::UI {

// The Battle Royale line of the HUD: how many characters are still alive, what the zone does
// next and in how many seconds ("Zone shrinks in 5 s"), and an arrow at the edge of the screen
// toward the safe zone while its ring is off screen. Hidden in every other mode.
class BattleRoyaleHud : public Engine::Component {
public:
    Engine::Ref<Engine::SceneObject> Root;  // what is shown in Battle Royale only
    Engine::Ref<Engine::Text> AliveText;
    Engine::Ref<Engine::Text> ZoneText;
    Engine::Ref<Engine::RectTransform> Arrow;  // points up at rotation 0
    float EdgeMargin = 56;                      // canvas units between the arrow and the edge

    // The zone line for a phase of the zone manager and the seconds until its next change.
    static void FormatZone(int phase, float secondsToChange, std::string& out);
    // Whole seconds a countdown shows: rounded up, never below 0.
    static int WholeSecondsLeft(float seconds);

    void VisitFields(Engine::FieldVisitor& v) override;
    void Awake() override;
    void Update() override;

private:
    void UpdateAlive();
    void UpdateZone();
    void UpdateArrow();
    bool Search();

    Engine::Ref<Room::RoomManager> roomManager;
    Engine::Ref<Environment::ZoneManager> zoneManager;
    Engine::Ref<Engine::Camera> camera;
    Engine::Ref<Engine::Canvas> canvas;
    bool modeKnown = false;
    int shownAlive = -1;
    int shownPhase = -1;
    int shownSeconds = -1;
    double nextSearch = 0;  // scaled seconds: when to look for the zone or the camera again
    std::string scratch;
};

}  // namespace Development::UI
