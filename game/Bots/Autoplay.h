#pragma once
#include "Events/EventManager.h"

namespace Engine {
class Runtime;
}

namespace Development::Bots {

// While it lives, the player's character of every match plays by itself: it gets its brain
// (AutoplayController) when it is first spawned and, in Deathmatch, comes back after each death
// as a continue would bring it back. Headless matches and windowed demo runs use it alike.
class Autoplay {
public:
    // Scaled seconds an autoplayed player lies dead before it continues.
    static constexpr float ContinueSeconds = 3.0f;

    explicit Autoplay(Engine::Runtime& runtime);
    ~Autoplay();
    Autoplay(const Autoplay&) = delete;
    Autoplay& operator=(const Autoplay&) = delete;

private:
    Events::PlayerSpawned::Callback spawned;
    Events::DieEvent::Callback dead;
};

}  // namespace Development::Bots
