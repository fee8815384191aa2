#pragma once
#include "Events/EventManager.h"

namespace Engine {
class Runtime;
}
namespace Development::UI {
class RoomCanvas;
}

namespace Development::Bots {

// While it lives, the player's character of every match plays by itself: it gets its brain
// (AutoplayController) when it is first spawned and, in Deathmatch, takes the game-over panel's
// video offer after a death (the first two of a match), as a player would. Headless matches and
// windowed demo runs use it alike.
class Autoplay {
public:
    // Scaled seconds an autoplayed player lies dead before it continues, where there are no
    // match screens to continue through.
    static constexpr float ContinueSeconds = 3.0f;
    // Scaled seconds the player looks at the game-over panel before taking the video offer.
    static constexpr float ThinkSeconds = 1.0f;
    // Scaled seconds it waits for a video to load before giving up.
    static constexpr float GiveUpSeconds = 20.0f;

    explicit Autoplay(Engine::Runtime& runtime);
    ~Autoplay();
    Autoplay(const Autoplay&) = delete;
    Autoplay& operator=(const Autoplay&) = delete;

private:
    static void TakeVideoOffer(UI::RoomCanvas& screens);

    Events::PlayerSpawned::Callback spawned;
    Events::DieEvent::Callback dead;
};

}  // namespace Development::Bots
