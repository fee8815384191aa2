#pragma once
#include "Pickups/Pickup.h"

namespace Engine {
class MeshRenderer;
}

namespace Development::Pickups {

// A gem placed in the arena: a character that touches it gains its score; the gem then hides
// and comes back in the same place after a whole number of seconds.
class ScoreGemPickup : public Pickup {
public:
    int RespawnTimeFrom = 5;  // seconds, included
    int RespawnTimeTo = 10;   // seconds, excluded (unless not above RespawnTimeFrom)
    int Score = 50;
    bool IsActive = true;  // can be picked up now

    void VisitFields(Engine::FieldVisitor& v) override {
        Pickup::VisitFields(v);
        v("RespawnTimeFrom", RespawnTimeFrom);
        v("RespawnTimeTo", RespawnTimeTo);
        v("Score", Score);
    }
    void Awake() override;
    void OnTriggerEnter(Engine::Collider& other) override;

private:
    void SetAvailable(bool state);
    Engine::Routine RespawnAfterWait();

    Engine::Ref<Engine::MeshRenderer> renderer;
};

}  // namespace Development::Pickups
